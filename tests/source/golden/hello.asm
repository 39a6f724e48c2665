; TI-83 Plus assembly program, 41 bytes, 9D95h to 9DBDh
; Written by Quorvel; pasmo and z80asm assemble it to the AsmComp token and the program's bytes.

bcall:	macro address
	rst 28h
	dw 0+address
	endm

_ClrLCDFull:  equ 4540h
_GetKey:      equ 4972h
_PutS:        equ 450Ah
curRow:       equ 844Bh
t2ByteTok:    equ 0BBh
tAsmCmp:      equ 6Dh

textFlags:    equ 5
textInverse:  equ 3

	org 9D93h
	db t2ByteTok,tAsmCmp
	bcall(_ClrLCDFull)
	set textInverse,(iy+textFlags)
	ld hl,0000h
	ld (curRow),hl
	ld hl,str_9DB0
	bcall(_PutS)
	res textInverse,(iy+textFlags)
	bcall(_GetKey)
	ret
str_9DB0:
	db "Hello, world!",0
