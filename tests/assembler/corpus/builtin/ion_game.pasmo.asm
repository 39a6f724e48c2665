	org	progstart-2
	db	0BBh,6Dh
	ret
	jr	nc,start
	db	"Ion game",0
start:
	rst	28h
	dw	_ClrLCDFull
	ld	a,LCD_BUSY_QUICK
	out	(LCDinstPort),a
	ld	hl,gbuf
	ld	de,saferam1
	ld	bc,768
	ldir
	ld	b,64
	call	ionRandom
	ld	(saferam2),a
	call	ionFastCopy
	ret
