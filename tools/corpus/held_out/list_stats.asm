; A nostub list reader: it finds the real list L1 with _ChkFindSym (its
; name kept as a type byte and tokens), reads its size, and shows how many
; elements it has, or a message when there is no L1.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,ListName
	rst rMOV9TOOP1
	bcall(_ChkFindSym)
	jr c,NoList
	ex de,hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	push de
	ld hl,SizeText
	bcall(_PutS)
	pop hl
	bcall(_DispHL)
	bcall(_GetKey)
	ret
NoList:
	ld hl,NoListText
	bcall(_PutS)
	bcall(_GetKey)
	ret
;@data
ListName:	db 01h,5Dh,00h,00h
SizeText:	db "Elements:",0
NoListText:	db "L1 is missing",0
