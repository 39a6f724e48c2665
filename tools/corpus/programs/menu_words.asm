; A nostub tool menu: the table holds, for each entry, the address of its
; text and the address of the routine that runs it, nothing else; the menu
; walks it to print the texts and to find the chosen routine.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,Tools
	ld b,2
List:
	push bc
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	inc hl
	inc hl
	push hl
	ex de,hl
	bcall(_PutS)
	bcall(_NewLine)
	pop hl
	pop bc
	djnz List
	bcall(_GetKey)
	sub k1
	cp 2
	ret nc
	add a,a
	add a,a
	ld e,a
	ld d,0
	ld hl,Tools+2
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	jp (hl)
;@data
Tools:
	dw ClearText,DoClear
	dw InvertText,DoInvert
ClearText:	db "1:Clear",0
InvertText:	db "2:Invert",0
;@code
DoClear:
	bcall(_ClrLCDFull)
	ret
DoInvert:
	ld hl,plotSScreen
	ld bc,768
Flip:
	ld a,(hl)
	cpl
	ld (hl),a
	inc hl
	dec bc
	ld a,b
	or c
	jr nz,Flip
	bcall(_GrBufCpy)
	ret
