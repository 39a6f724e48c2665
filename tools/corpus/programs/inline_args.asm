; A menu routine that takes its arguments from after the call: a title
; pointer, a count and that many option pointers; it returns past them with
; the choice in a.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	call Menu
;@data
	dw MainTitle
	db 3
	dw PlayText,HelpText,QuitText
;@code
	cp 2
	ret z
	or a
	jr nz,ShowHelp
	ld hl,PlayingText
	bcall(_PutS)
	bcall(_GetKey)
	ret
ShowHelp:
	call Menu
;@data
	dw HelpTitle
	db 1
	dw BackText
;@code
	ret

Menu:
	pop ix
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld l,(ix+0)
	ld h,(ix+1)
	bcall(_PutS)
	bcall(_NewLine)
	ld b,(ix+2)
	ld c,b
	inc ix
	inc ix
	inc ix
	push ix
MenuItem:
	ld l,(ix+0)
	ld h,(ix+1)
	bcall(_PutS)
	bcall(_NewLine)
	inc ix
	inc ix
	djnz MenuItem
	pop hl
	push ix
	bcall(_GetKey)
	sub 8Fh
	cp c
	jr nc,MenuDone
	ret
MenuDone:
	xor a
	ret
;@data
MainTitle:	db "MAIN MENU",0
HelpTitle:	db "HELP",0
PlayText:	db "1 Play",0
HelpText:	db "2 Help",0
QuitText:	db "3 Quit",0
BackText:	db "1 Back",0
PlayingText:	db "Playing...",0
