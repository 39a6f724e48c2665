	org	progstart
	db	0BBh,6Dh
Init:
	xor	d
	ret
	jr	Start
	dw	Description
	db	07h,00h
	dw	Icon
	dw	0
Start:
	call	ionFastCopy
	ld	hl,SEram
	ld	(hl),LCD_BUSY_QUICK
	ld	a,(saferam3)
	out	(LCDdataPort),a
	ret
Description:
	db	"DCS game",0
Icon:
	db	0FFh,0FFh,81h,81h
