; TI-83 Plus assembly program, 49 bytes, 9D95h to 9DC5h
; Written by Quorvel; pasmo and z80asm assemble it to the AsmComp token and the program's bytes.

t2ByteTok:  equ 0BBh
tAsmCmp:    equ 6Dh

	org 9D93h
	db t2ByteTok,tAsmCmp
	call sub_9DAD
	ld a,(table_9DA2)
	ld (sub_9DC0+1),a
	call sub_9DC0
	ret
table_9DA2:
	db 0Ah,00h,0FFh
table_9DA5:
	db 80h,01h,02h,03h,04h,05h,06h,07h
sub_9DAD:
	ld ix,table_9DA5
	ld (ix-3),14h
	ld b,04h
loop_9DB7:
	inc (ix+0)
	djnz loop_9DB7
	jr nz,L9DBF
	nop
L9DBF:
	ret
sub_9DC0:
	ld b,00h
loop_9DC2:
	halt
	djnz loop_9DC2
	ret
