; A drawing program with reserved space in the program itself: a back buffer
; of 768 bytes, an undo buffer filled with FFh, and a zeroed table.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_GrBufClr)
	ld hl,Pattern
	ld de,BackBuffer
	ld b,64
Fill:
	push bc
	push hl
	ld bc,12
	ldir
	pop hl
	pop bc
	djnz Fill
	ld hl,BackBuffer
	ld de,plotSScreen
	ld bc,768
	ldir
	bcall(_GrBufCpy)
	ld hl,plotSScreen+245
	ld (hl),0FFh
	ld a,(appBackUpScreen+3)
	ld (Counts+5),a
	bcall(_GetKey)
	ld hl,plotSScreen
	ld de,Undo
	ld bc,768
	ldir
	ret
;@data
Pattern:	db 0AAh,55h,0AAh,55h,0F0h,0Fh,0F0h,0Fh,81h,42h,24h,18h
Counts:	ds 32,0
BackBuffer:	ds 768,0
Undo:	ds 768,0FFh
