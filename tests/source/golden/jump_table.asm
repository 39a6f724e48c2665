; TI-83 Plus assembly program, 31 bytes, 9D95h to 9DB3h
; Written by Quorvel; pasmo and z80asm assemble it to the AsmComp token and the program's bytes.

t2ByteTok:  equ 0BBh
tAsmCmp:    equ 6Dh

	org 9D93h
	db t2ByteTok,tAsmCmp
	ld a,(var_9DB3)
	add a,a
	ld e,a
	ld d,00h
	ld hl,table_9DA5
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	jp (hl)
table_9DA5:
	dw L9DAB,L9DAE,L9DB1
L9DAB:
	ld a,01h
	ret
L9DAE:
	ld a,02h
	ret
L9DB1:
	xor a
	ret
var_9DB3:
	db 02h
