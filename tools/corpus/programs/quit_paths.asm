; A nostub timer that can end in two places, both through the same exit
; routine: it clears the screen and leaves for the home screen with
; bjump(_JForceCmdNoChar), which never comes back; the texts follow it.
	include "calc.inc"
_JForceCmdNoChar	equ 4027h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	ld b,200
Count:
	push bc
	bcall(_GetCSC)
	pop bc
	cp skClear
	jr z,Quit
	halt
	djnz Count
	bcall(_HomeUp)
	ld hl,TimeUp
	bcall(_PutS)
	bcall(_GetKey)
Quit:
	bcall(_ClrLCDFull)
	call 50h
;@data
	dw _JForceCmdNoChar
TimeUp:	db "Time is up",0
Note:	db "v2",0
