; A nostub sorter: eight numbers are sorted in place by a bubble sort, and
; shown with a routine that takes the row and the address of the number in
; the two words written after each call to it.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
Pass:
	ld hl,Numbers
	ld b,7
	ld c,0
Compare:
	ld a,(hl)
	inc hl
	cp (hl)
	jr c,InOrder
	jr z,InOrder
	ld d,(hl)
	ld (hl),a
	dec hl
	ld (hl),d
	inc hl
	ld c,1
InOrder:
	djnz Compare
	ld a,c
	or a
	jr nz,Pass
	call ShowAt
;@data
	dw 0,Numbers
;@code
	call ShowAt
;@data
	dw 1,Numbers+7
;@code
	bcall(_GetKey)
	ret
ShowAt:
	pop ix
	ld a,(ix+0)
	ld (curRow),a
	xor a
	ld (curCol),a
	ld l,(ix+2)
	ld h,(ix+3)
	ld l,(hl)
	ld h,0
	bcall(_DispHL)
	ld de,4
	add ix,de
	jp (ix)
;@data
Numbers:
	db 42,7,19,88,3,61,25,50
