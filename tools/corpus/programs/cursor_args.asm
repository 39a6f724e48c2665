; A nostub form: every label is placed by a routine that takes its row and
; column in the two bytes written after the call, moves the return address
; past them and goes back through it.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	call At
;@data
	db 0,0
;@code
	ld hl,NameLabel
	bcall(_PutS)
	call At
;@data
	db 2,0
;@code
	ld hl,AgeLabel
	bcall(_PutS)
	call At
;@data
	db 4,3
;@code
	ld hl,OkLabel
	bcall(_PutS)
	bcall(_GetKey)
	ret
At:
	pop hl
	ld a,(hl)
	ld (curRow),a
	inc hl
	ld a,(hl)
	ld (curCol),a
	inc hl
	jp (hl)
;@data
NameLabel:	db "Name:",0
AgeLabel:	db "Age:",0
OkLabel:	db "[OK]",0
