; A nostub converter: a numbered menu printed from one string, the choice
; taken with _GetKey and run through a table of jp instructions; each
; conversion loads a factor and shows it as a real. A routine from an older
; version (the inch table) is still in the file, called by nothing.
	include "calc.inc"
kQuit	equ 40h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Start:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,MenuText
	bcall(_PutS)
Ask:
	bcall(_GetKey)
	cp kQuit
	ret z
	sub k1
	jr c,Ask
	cp 3
	jr nc,Ask
	ld l,a
	add a,a
	add a,l
	ld e,a
	ld d,0
	ld hl,Conversions
	add hl,de
	jp (hl)
Conversions:
	jp ToMiles
	jp ToPounds
	jp ToLitres
ToMiles:
	ld a,62
	ld hl,MilesText
	jr Show
ToPounds:
	ld a,220
	ld hl,PoundsText
	jr Show
ToLitres:
	ld a,95
	ld hl,LitresText
Show:
	push af
	bcall(_NewLine)
	bcall(_PutS)
	pop af
	ld l,a
	ld h,0
	bcall(_SetXXOP1)
	bcall(_DispOP1A)
	bcall(_GetKey)
	jr Start
OldInches:
	ld hl,InchTable
	ld b,4
SumInches:
	ld a,(hl)
	inc hl
	add a,c
	ld c,a
	djnz SumInches
	ret
;@data
MenuText:
	db "1:km  2:kg",0
MilesText:
	db "Miles x100:",0
PoundsText:
	db "Pounds x100:",0
LitresText:
	db "Quarts x100:",0
InchTable:
	db 12,24,36,48
