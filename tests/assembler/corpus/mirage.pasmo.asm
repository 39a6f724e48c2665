clearbuffer	equ	4063h+3*2
fastcopy	equ	4063h+3*1
gbuf		equ	plotSScreen
	org	9D93h
	db	0BBh,6Dh
	ret
	db	1
	db	11111111b,11111000b
	db	10000000b,00001000b
	db	10111111b,11101000b
	db	10100000b,00101000b
	db	10101111b,10101000b
	db	10101000b,10101000b
	db	10101010b,10101000b
	db	10101000b,10101000b
	db	10101111b,10101000b
	db	10100000b,00101000b
	db	10111111b,11101000b
	db	10000000b,00001000b
	db	11111111b,11111000b
	db	00000000b,00000000b
	db	00000000b,00000000b
	db	"Mirage test",0
main:
	call	clearbuffer
	ld	hl,gbuf
	ld	(hl),0AAh
	call	fastcopy
	rst	28h
	dw	_GetCSC
	or	a
	jr	z,$-4
	ret
