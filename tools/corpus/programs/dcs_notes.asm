; A note keeper for Doors CS: notes are kept as records of a link to the
; next note, a length and the text; a table of the same value (the default
; widths) and a table of equal speeds sit among the data.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	xor d
	ret
	jr Start
;@data
	dw Description
	db 7,0
	dw 0
	dw 0
;@code
Start:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,FirstNote
ShowNote:
	push hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	inc hl
	bcall(_PutS)
	bcall(_NewLine)
	pop hl
	ex de,hl
	ld a,h
	or l
	jr nz,ShowNote
	ld hl,Widths
	ld de,Columns
	ld bc,6
	ldir
	bcall(_GetKey)
	ret
;@data
Description:	db "Notes",0
FirstNote:
	dw Note2
	db 9
	db "Buy milk",0
Note2:
	dw Note3
	db 11
	db "Call Alice",0
Note3:
	dw 0
	db 10
	db "Tests due",0
Widths:	db "666666"
Columns:	ds 6,0
