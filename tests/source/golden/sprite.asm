; TI-83 Plus assembly program, 26 bytes, 9D95h to 9DAEh
; Written by Quorvel; pasmo and z80asm assemble it to the program's bytes.

_GrBufCpy:	equ 486Ah

plotSScreen:	equ 9340h

	org 9D95h

	ld hl,L9DA6
	ld de,plotSScreen
	ld bc,0008h
	ldir
	rst 28h	; bcall(_GrBufCpy)
	dw _GrBufCpy
	jp L9DAE
L9DA6:
	db 3Ch,7Eh,0FFh,0FFh,0FFh,0FFh,7Eh,3Ch
L9DAE:
	ret
