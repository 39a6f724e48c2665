	org	9D93h
	db	0BBh,6Dh
	ld	a,0FFh
	ld	a,0FFh
	ld	a,0FFh
	ld	a,0FFh
	ld	a,0FEh
	ld	a,01100110b
	ld	a,01100110b
	ld	a,255
	ld	a,41h
	ld	a,27h
	ld	a,20h
	ld	hl,9D95h
	ld	hl,9D95h
	ld	hl,9D95h
	ld	hl,40341
	ld	bc,1001110110010101b
	ld	a,9	; TASM and spasm read 1+2*3 left to right
	ld	a,9
	ld	a,14
	ld	a,2
	ld	a,128
	ld	a,10h
	ld	a,30h
	ld	a,0FCh
	ld	a,0CCh
	ld	a,0F0h
	ld	a,-1
	ld	a,-5
	ld	a,7
	ld	hl,$-9D00h
	ld	de,$
	dw	$, $+2, here-$
here:
	db	"A string, with a comma; and a semicolon",0
	db	"quote ",22h," backslash ",5Ch,0
	db	"x","y","z"
	db	10, 10, 10h, 2, 8, 8, 10
	dw	1234h, -2, 41h
	db	55h,55h,55h,55h
	db	0,0
	db	0CCh,0CCh,0CCh
	dw	lastbyte
lastbyte:
	db	lastbyte and 0FFh, lastbyte shr 8
