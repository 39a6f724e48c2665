; TI-83 Plus assembly program, 26 bytes, 9D95h to 9DAEh
; Written by Quorvel; pasmo and z80asm assemble it to the AsmComp token and the program's bytes.

bcall:	macro address
	rst 28h
	dw 0+address
	endm

_GrBufCpy:    equ 486Ah
plotSScreen:  equ 9340h
t2ByteTok:    equ 0BBh
tAsmCmp:      equ 6Dh

	org 9D93h
	db t2ByteTok,tAsmCmp
	ld hl,sprite_9DA6
	ld de,plotSScreen
	ld bc,0008h
	ldir
	bcall(_GrBufCpy)
	jp L9DAE
sprite_9DA6:
	db 3Ch,7Eh,0FFh,0FFh,0FFh,0FFh,7Eh,3Ch
L9DAE:
	ret
