; A reaction timer for MirageOS: after a random wait taken from a table of
; delays, a box appears and the player presses 2nd; the time is counted in
; loops and shown. The box is drawn into the graph buffer a row at a time.
	include "calc.inc"
irandom		equ 4086h
ifastcopy	equ 4092h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
;@data
	db 1
	db 00000000b,00000000b
	db 00000111b,11000000b
	db 00011000b,00110000b
	db 00100001b,00001000b
	db 00100001b,00001000b
	db 01000001b,00000100b
	db 01000001b,11000100b
	db 01000000b,00000100b
	db 00100000b,00001000b
	db 00100000b,00001000b
	db 00011000b,00110000b
	db 00000111b,11000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db "Reflex Test",0
;@code
Start:
	bcall(_GrBufClr)
	call ifastcopy
	ld b,4
	call irandom
	add a,a
	ld e,a
	ld d,0
	ld hl,Delays
	add hl,de
	ld e,(hl)
	inc hl
	ld d,(hl)
Wait:
	dec de
	ld a,d
	or e
	jr nz,Wait
	ld hl,plotSScreen+12*28+5
	ld b,8
Box:
	ld (hl),0FFh
	inc hl
	ld (hl),0FFh
	ld de,11
	add hl,de
	djnz Box
	call ifastcopy
	ld hl,0
Timing:
	inc hl
	ld a,0FFh
	out (1),a
	ld a,0BFh
	out (1),a
	nop
	nop
	in a,(1)
	bit 5,a
	jr nz,Timing
	push hl
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,YourTime
	bcall(_PutS)
	pop hl
	bcall(_DispHL)
	bcall(_GetKey)
	ret
;@data
Delays:
	dw 20000,35000,50000,65000
YourTime:
	db "Time:",0
