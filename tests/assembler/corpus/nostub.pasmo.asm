	org	userMem-2
	db	t2ByteTok,tAsmCmp
Start:
	rst 28h
	dw _ClrLCDFull
	rst 28h
	dw _HomeUp
	set	textInverse,(iy+textFlags)
	ld	hl,Title
	rst 28h
	dw _PutS
	res	textInverse,(iy+textFlags)
	rst 28h
	dw _NewLine
	ld	hl,plotSScreen+245
	ld	(hl),0FFh
	ld	de,plotSScreen+246
	ld	bc,767-246
	ldir
	ld	a,0
	ld	(curRow),a
	ld	(curCol),a
KeyLoop:
	rst 28h
	dw _GetKey
	cp	kClear
	jr	z,Done
	cp	kEnter
	jr	nz,KeyLoop
	ld	hl,Pressed
	rst 28h
	dw _PutS
	jr	KeyLoop
Done:
	rst 28h
	dw _ClrLCDFull
	ret
Title:	db	"Quorvel test",0
Pressed:
	db	"Enter! ",0
