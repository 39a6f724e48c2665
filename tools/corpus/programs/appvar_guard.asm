; A nostub note saver: making the appvar can run out of memory, so an
; error handler is pushed first (AppOnErr); on an error the OS jumps to it
; and it says so instead of showing the OS's error screen.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ld hl,Handler
	call 59h
	ld hl,VarName
	rst rMOV9TOOP1
	ld hl,200
	bcall(_CreateAppVar)
	call 5Ch
	ld hl,MadeText
	jr Say
Handler:
	ld hl,FullText
Say:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	bcall(_PutS)
	bcall(_GetKey)
	ret
;@data
VarName:	db 15h,"NOTES",0,0,0
MadeText:	db "Notes made",0
FullText:	db "Memory full",0
