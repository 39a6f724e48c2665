; TI-83 Plus assembly program, 31 bytes, 9D95h to 9DB3h
; Written by Quorvel; pasmo and z80asm assemble it to the program's bytes.

	org 9D95h

	ld a,(L9DB3)
	add a,a
	ld e,a
	ld d,00h
	ld hl,L9DA5
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	jp (hl)
L9DA5:
	dw L9DAB
	dw L9DAE
	dw L9DB1
L9DAB:
	ld a,01h
	ret
L9DAE:
	ld a,02h
	ret
L9DB1:
	xor a
	ret
L9DB3:
	db 02h
