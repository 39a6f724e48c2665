	org	userMem-2
	db	t2ByteTok,tAsmCmp
WIDTH	equ	96
HEIGHT	equ	64
AREA	equ	WIDTH*HEIGHT
	ld	a,WIDTH
	ld	b,HEIGHT
	ld	hl,AREA
	call	helper
	ret
helper:
	ld	a,WIDTH-1
	rst	28h
	dw	_PutC
	ret
