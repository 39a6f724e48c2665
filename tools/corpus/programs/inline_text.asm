; Messages printed by a routine that takes its text from after the call: it
; pops the return address, prints up to the 0 and returns past it.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	call Print
;@data
	db "Inline text",0
;@code
	bcall(_NewLine)
	call Print
;@data
	db "after a call",0
;@code
	bcall(_NewLine)
	ld b,3
Repeat:
	push bc
	call Print
;@data
	db "again ",0
;@code
	pop bc
	djnz Repeat
	bcall(_GetKey)
	cp kEnter
	jr nz,Leave
	call Print
;@data
	db "Enter!",0
;@code
	bcall(_GetKey)
Leave:
	ret
Print:
	pop hl
	bcall(_PutS)
	inc hl
	jp (hl)
