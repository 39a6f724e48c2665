; A nostub notice that leaves through the OS: it shows its lines, waits
; for a key, then jumps to the home screen with bjump(_JForceCmdNoChar)
; (call 50h and the entry point's word after it), which never comes back,
; so the program's texts sit right after it.
	include "calc.inc"
_JForceCmdNoChar	equ 4027h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,Line1
	bcall(_PutS)
	bcall(_NewLine)
	ld hl,Line2
	bcall(_PutS)
	bcall(_GetKey)
	bcall(_ClrLCDFull)
	call 50h
;@data
	dw _JForceCmdNoChar
Line1:	db "Battery low",0
Line2:	db "Replace soon",0
Counter:	db 3Eh,21h,0C9h
