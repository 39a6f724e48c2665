; Sorts a list of numbers kept in the program and shows them before and
; after; the steps are run from a table of handlers called through a
; "call (hl)" helper, each handler's address read with ld hl,(nn).
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,(Steps)
	call CallHL
	ld hl,(Steps+2)
	call CallHL
	ld hl,(Steps+4)
	call CallHL
	bcall(_GetKey)
	ret

CallHL:
	jp (hl)

ShowList:
	ld ix,Numbers
	ld b,Count
ShowNext:
	push bc
	ld l,(ix+0)
	ld h,(ix+1)
	bcall(_DispHL)
	inc ix
	inc ix
	pop bc
	djnz ShowNext
	bcall(_NewLine)
	ret

BubbleSort:
	ld c,Count-1
Pass:
	ld ix,Numbers
	ld b,c
	ld e,0
Pair:
	ld l,(ix+0)
	ld h,(ix+1)
	push de
	ld e,(ix+2)
	ld d,(ix+3)
	or a
	sbc hl,de
	add hl,de
	jr c,InOrder
	jr z,InOrder
	ld (ix+0),e
	ld (ix+1),d
	ld (ix+2),l
	ld (ix+3),h
	pop de
	ld e,1
	jr Swapped
InOrder:
	pop de
Swapped:
	inc ix
	inc ix
	djnz Pair
	ld a,e
	or a
	ret z
	dec c
	jr nz,Pass
	ret
;@data
Count	equ 6
Steps:	dw ShowList,BubbleSort,ShowList
Numbers:	dw 503,87,1200,9,44,7777
