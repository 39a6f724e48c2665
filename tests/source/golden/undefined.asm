; TI-83 Plus assembly program, 16 bytes, 9D95h to 9DA4h
; Written by Quorvel; pasmo and z80asm assemble it to the AsmComp token and the program's bytes.

t2ByteTok:  equ 0BBh
tAsmCmp:    equ 6Dh

	org 9D93h
	db t2ByteTok,tAsmCmp
	ld a,03h
	cp 03h
	jr z,L9D9D
	db 0EDh,0FFh		; the flow reaches here, but no instruction starts with EDh
L9D9D:
	db 0EDh,71h		; out (c),0
	db 0CBh,30h		; sll b
	db 0DDh,67h		; ld ixh,a
	exx
	ret
