; A bar chart for Ion, assembled with Ion's own include: the library's
; vectors sit in RAM at lVectors (96BEh) on the TI-83 Plus. The chart's
; styles are records of a name and a drawing routine; the routines call
; ionFastCopy and ionPutSprite and are reached only through the records.
	include "calc.inc"
lVectors	equ 96BEh
ionRandom	equ lVectors+3
ionPutSprite	equ lVectors+6
ionFastCopy	equ lVectors+15
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Bar Chart",0
;@code
Start:
	ld hl,Styles
NextStyle:
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	ld a,d
	or e
	ret z
	push hl
	ex de,hl
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	bcall(_PutS)
	bcall(_GetKey)
	pop hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	push hl
	ex de,hl
	ld de,Drawn
	push de
	jp (hl)
Drawn:
	bcall(_GetKey)
	pop hl
	jr NextStyle
;@data
Styles:
	dw SolidName,DrawSolid
	dw DottedName,DrawDotted
	dw 0
SolidName:	db "Solid bars",0
DottedName:	db "Dotted bars",0
;@code
DrawSolid:
	bcall(_GrBufClr)
	ld hl,plotSScreen+12*40
	ld b,5
SolidBar:
	ld (hl),0FFh
	inc hl
	inc hl
	djnz SolidBar
	call ionFastCopy
	ret
DrawDotted:
	bcall(_GrBufClr)
	ld b,5
	ld c,8
DottedBar:
	push bc
	ld a,c
	ld l,32
	ld b,8
	ld ix,Dot
	call ionPutSprite
	pop bc
	ld a,c
	add a,16
	ld c,a
	djnz DottedBar
	jp ionFastCopy
;@data
Dot:
	db %10101010
	db %01010101
	db %10101010
	db %01010101
	db %10101010
	db %01010101
	db %10101010
	db %01010101
