; A title picture copied to the graph buffer, the key loop of an older
; version left after it, and a table of speeds that are all the same value.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ld hl,Title
	ld de,plotSScreen
	ld bc,300
	ldir
	bcall(_GrBufCpy)
	ld hl,Speeds
	ld b,8
	xor a
SumSpeeds:
	add a,(hl)
	inc hl
	djnz SumSpeeds
	ld (Total),a
WaitKey:
	bcall(_GetCSC)
	or a
	jr z,WaitKey
	ret
;@data
Title:
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
	rept 23
	db 80h,00h,3Ch,66h,60h,3Ch,06h,66h,3Ch,00h,00h,01h
	endm
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
;@code
OldKeyLoop:
	bcall(_GetCSC)
	cp skEnter
	jr z,OldStart
	cp skClear
	jr nz,OldKeyLoop
	ret
OldStart:
	bcall(_ClrLCDFull)
	jr OldKeyLoop
;@data
Speeds:
	db "dddddddd"
Total:
	db 0
