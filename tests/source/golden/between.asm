; TI-83 Plus assembly program, 49 bytes, 9D95h to 9DC5h
; Written by Quorvel; pasmo and z80asm assemble it to the AsmComp token and the program's bytes.

t2ByteTok:	equ 0BBh
tAsmCmp:	equ 6Dh

	org 9D93h
	db t2ByteTok,tAsmCmp
	call L9DAD
	ld a,(L9DA2)
	ld (L9DC0+1),a
	call L9DC0
	ret
L9DA2:
	db 0Ah,00h,0FFh
L9DA5:
	db 80h,01h,02h,03h,04h,05h,06h,07h
L9DAD:
	ld ix,L9DA5
	ld (ix-3),14h
	ld b,04h
L9DB7:
	inc (ix+0)
	djnz L9DB7
	jr nz,L9DBF
	nop
L9DBF:
	ret
L9DC0:
	ld b,00h
L9DC2:
	halt
	djnz L9DC2
	ret
