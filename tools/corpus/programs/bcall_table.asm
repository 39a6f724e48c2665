; A nostub screen-mode picker: each entry of the menu is a label and the
; ROM call that sets the mode up; the chosen call is made through a
; routine that reads the entry's word and does rst 28h with it written
; after the rst (the program changes its own code).
	include "calc.inc"
_ClrScrnFull	equ 4546h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Menu:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,Entries
	ld b,3
ShowEntry:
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
	djnz ShowEntry
Pick:
	bcall(_GetKey)
	cp kClear
	ret z
	sub k1
	cp 3
	jr nc,Pick
	add a,a
	add a,a
	ld e,a
	ld d,0
	ld hl,Entries+2
	add hl,de
	ld e,(hl)
	inc hl
	ld d,(hl)
	ld (CallWord),de
	rst 28h
CallWord:
	dw 0
	bcall(_GetKey)
	jr Menu
;@data
Entries:
	dw Label1,_ClrLCDFull
	dw Label2,_ClrScrnFull
	dw Label3,_HomeUp
Label1:	db "1:Clear LCD",0
Label2:	db "2:Clear all",0
Label3:	db "3:Home",0
