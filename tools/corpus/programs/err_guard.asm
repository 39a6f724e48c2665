; A nostub archiver's helper: it unarchives a program named in the text
; below with an error handler pushed first (AppOnErr: the handler's
; address in HL, then call 59h), so that a memory error shows a message
; instead of the OS's error screen.
	include "calc.inc"
_Arc_Unarc	equ 4FD8h
_ChkFindSymArc	equ 42F1h
APP_PUSH_ERRORH	equ 59h
APP_POP_ERRORH	equ 5Ch
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Start:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,ProgName
	rst rMOV9TOOP1
	bcall(_ChkFindSymArc)
	jr c,NotFound
	ld a,b
	or a
	jr z,InRam
	ld hl,Failed
	call APP_PUSH_ERRORH
	bcall(_Arc_Unarc)
	call APP_POP_ERRORH
	ld hl,DoneText
	bcall(_PutS)
	ret
InRam:
	ld hl,AlreadyText
	bcall(_PutS)
	ret
NotFound:
	ld hl,MissingText
	bcall(_PutS)
	ret
Failed:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,NoRoomText
	bcall(_PutS)
	bcall(_GetKey)
	ret
;@data
ProgName:	db 5,"SAVES",0,0,0,0
DoneText:	db "Unarchived",0
AlreadyText:	db "Already in RAM",0
MissingText:	db "No SAVES",0
NoRoomText:	db "Not enough RAM",0
