; A banner for Doors CS: messages are printed by a routine that takes the
; text written after each call to it; a 96-pixel-wide strip is copied into
; the graph buffer and shown; a small sine table moves the strip.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	xor d
	ret
	jr Start
;@data
	dw Description
	db 7,0
	dw 0
	dw 0
Description:
	db "Banner",0
;@code
Start:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	call Say
;@data
	db "Welcome!",0
;@code
	bcall(_NewLine)
	call Say
;@data
	db "Press a key",0
;@code
	bcall(_GetKey)
	ld c,0
Wave:
	bcall(_GrBufClr)
	ld a,c
	and 7
	ld e,a
	ld d,0
	ld hl,Sine
	add hl,de
	ld a,(hl)
	ld l,a
	ld h,0
	add hl,hl
	add hl,hl
	ld d,h
	ld e,l
	add hl,hl
	add hl,de
	ld de,plotSScreen
	add hl,de
	ex de,hl
	ld hl,Strip
	ld bc,36
	push bc
	ldir
	bcall(_GrBufCpy)
	pop bc
	inc c
	bcall(_GetCSC)
	cp 0Fh
	jr nz,Wave
	ret
Say:
	pop hl
SayNext:
	ld a,(hl)
	inc hl
	or a
	jr z,SaidIt
	bcall(_PutC)
	jr SayNext
SaidIt:
	jp (hl)
;@data
Sine:
	db 20,27,30,27,20,13,10,13
Strip:
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
	db 0AAh,55h,0AAh,55h,0AAh,55h,0AAh,55h,0AAh,55h,0AAh,55h
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
