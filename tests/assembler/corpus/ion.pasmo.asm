progstart	equ	9D95h
ionVectors	equ	9D95h-54h
ionVersion	equ	ionVectors+0
ionRandom	equ	ionVectors+3
ionPutSprite	equ	ionVectors+6
ionLargeSprite	equ	ionVectors+9
ionGetPixel	equ	ionVectors+12
ionFastCopy	equ	ionVectors+15
	org	progstart-2
	db	0BBh,6Dh
	ret
	jr	nc,start
description:
	db	"Ion test",0
start:
	call	ionFastCopy
	ld	b,63
loop:	push	bc
	ld	a,b
	call	ionRandom
	pop	bc
	djnz	loop
	ld	ix,sprite
	ld	a,10
	ld	l,20
	ld	b,8
	call	ionPutSprite
	jp	ionFastCopy
sprite:
	db	00111100b
	db	01000010b
	db	10100101b
	db	10000001b
	db	10100101b
	db	10011001b
	db	01000010b
	db	00111100b
