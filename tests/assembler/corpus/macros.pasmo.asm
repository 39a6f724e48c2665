	org	userMem-2
	db	t2ByteTok,tAsmCmp
	ld	a,2
	ld	(curCol),a
	ld	a,3
	ld	(curRow),a
	ld	hl,message
	rst	28h
	dw	_PutS
	ld	a,48
	ld	b,63
	ld	c,95
	rst	28h
	dw	_GetKey
	ld	b,1
	ld	c,5
	call	drawbox
	ld	b,5
	ld	c,1
	call	drawbox
	ld	b,48
	ld	c,32
	call	drawbox
	ret
drawbox:
	ret
message:	db	"Macros",0
