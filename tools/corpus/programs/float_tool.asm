; A constants viewer: floating-point numbers in the OS's 9-byte form copied to
; OP1 through a restart and shown with _DispOP1A, chosen by scan codes from a
; table of (scan code, constant) records.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,Help
	bcall(_PutS)
KeyWait:
	bcall(_GetCSC)
	or a
	jr z,KeyWait
	cp skClear
	ret z
	ld hl,Keys
	ld b,KeyCount
Search:
	cp (hl)
	inc hl
	jr z,Show
	inc hl
	inc hl
	djnz Search
	jr KeyWait
Show:
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	rst rMOV9TOOP1
	ld a,3
	ld (curRow),a
	xor a
	ld (curCol),a
	ld a,14
	bcall(_DispOP1A)
	jr KeyWait
;@data
KeyCount	equ 4
Keys:
	db skUp
	dw Pi
	db skDown
	dw Euler
	db skLeft
	dw Root2
	db skRight
	dw Light
Pi:	db 00h,80h,31h,41h,59h,26h,53h,58h,98h
Euler:	db 00h,80h,27h,18h,28h,18h,28h,45h,90h
Root2:	db 00h,80h,14h,14h,21h,35h,62h,37h,31h
Light:	db 00h,88h,29h,97h,92h,45h,80h,00h,00h
Help:	db "Arrows: pi, e,  root 2, c",0
