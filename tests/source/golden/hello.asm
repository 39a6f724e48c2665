; TI-83 Plus assembly program, 41 bytes, 9D95h to 9DBDh
; Written by Quorvel; pasmo and z80asm assemble it to the program's bytes.

_ClrLCDFull:	equ 4540h
_GetKey:	equ 4972h
_PutS:	equ 450Ah

curRow:	equ 844Bh

textFlags:	equ 5
textInverse:	equ 3

	org 9D95h

	rst 28h	; bcall(_ClrLCDFull)
	dw _ClrLCDFull
	set textInverse,(iy+textFlags)
	ld hl,0000h
	ld (curRow),hl
	ld hl,L9DB0
	rst 28h	; bcall(_PutS)
	dw _PutS
	res textInverse,(iy+textFlags)
	rst 28h	; bcall(_GetKey)
	dw _GetKey
	ret
L9DB0:
	db "Hello, world!",0
