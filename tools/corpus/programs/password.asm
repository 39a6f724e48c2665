; A password lock: the code typed with _GetKey is compared with a stored
; one; key codes map to characters through a table; a wrong code counts up.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Start:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,AskText
	bcall(_PutS)
	ld hl,Typed
	ld b,4
TypeLoop:
	push hl
	push bc
	bcall(_GetKey)
	pop bc
	pop hl
	cp kClear
	ret z
	sub 8Eh
	cp 10
	jr nc,TypeLoop
	ld (hl),a
	inc hl
	push hl
	ld e,a
	ld d,0
	ld hl,Digits
	add hl,de
	ld a,(hl)
	bcall(_PutC)
	pop hl
	djnz TypeLoop
	ld hl,Typed
	ld de,Secret
	ld b,4
Compare:
	ld a,(de)
	cp (hl)
	jr nz,Wrong
	inc hl
	inc de
	djnz Compare
	bcall(_NewLine)
	ld hl,OkText
	bcall(_PutS)
	bcall(_GetKey)
	ret
Wrong:
	ld hl,Failures
	inc (hl)
	ld a,(hl)
	cp 3
	jr c,Start
	bcall(_NewLine)
	ld hl,LockedText
	bcall(_PutS)
Locked:
	di
	halt
	jr Locked
;@data
AskText:	db "Code:",0
OkText:	db "Welcome back",0
LockedText:	db "LOCKED",0
Digits:	db "0123456789"
Secret:	db 3,1,4,1
Typed:	ds 4
Failures:	db 0
