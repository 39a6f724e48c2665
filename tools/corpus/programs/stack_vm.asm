; A small interpreter: a bytecode program run by a loop that looks each
; opcode up in a table of primitive routines and jumps there with jp (hl);
; each primitive returns to the loop through the address the loop pushed.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Main:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld ix,Stack
	ld hl,Program
	ld (PC),hl
Next:
	ld hl,(PC)
	ld a,(hl)
	inc hl
	ld (PC),hl
	cp OpCount
	ret nc
	ld hl,Next
	push hl
	add a,a
	ld e,a
	ld d,0
	ld hl,Primitives
	add hl,de
	ld e,(hl)
	inc hl
	ld d,(hl)
	ex de,hl
	jp (hl)

PrimPush:
	ld hl,(PC)
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	ld (PC),hl
	ld (ix+0),e
	ld (ix+1),d
	inc ix
	inc ix
	ret
PrimAdd:
	call Pop2
	add hl,de
	jr Push1
PrimSub:
	call Pop2
	or a
	sbc hl,de
	jr Push1
PrimMul:
	call Pop2
	ld b,h
	ld c,l
	ld hl,0
	ld a,16
MulLoop:
	add hl,hl
	ex de,hl
	add hl,hl
	ex de,hl
	jr nc,MulSkip
	add hl,bc
MulSkip:
	dec a
	jr nz,MulLoop
	jr Push1
PrimDup:
	ld l,(ix-2)
	ld h,(ix-1)
Push1:
	ld (ix+0),l
	ld (ix+1),h
	inc ix
	inc ix
	ret
PrimPrint:
	dec ix
	dec ix
	ld l,(ix+0)
	ld h,(ix+1)
	bcall(_DispHL)
	bcall(_NewLine)
	ret
PrimJump:
	ld hl,(PC)
	ld e,(hl)
	inc hl
	ld d,(hl)
	ld (PC),de
	ret
PrimWait:
	bcall(_GetKey)
	ret
; de = top, hl = the one below it
Pop2:
	dec ix
	dec ix
	ld e,(ix+0)
	ld d,(ix+1)
	dec ix
	dec ix
	ld l,(ix+0)
	ld h,(ix+1)
	ret
;@data
OpCount	equ 8
Primitives:
	dw PrimPush,PrimAdd,PrimSub,PrimMul,PrimDup,PrimPrint,PrimJump,PrimWait
Program:
	db 0
	dw 12
	db 0
	dw 30
	db 1,4,5
	db 0
	dw 7
	db 3,5
	db 0
	dw 100
	db 0
	dw 58
	db 2,5,7,8
PC:	dw 0
Stack:	ds 64
