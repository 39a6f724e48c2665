; A TI-OS program: a two-line greeting, then a key loop that counts presses
; until CLEAR, with the count shown through _DispHL.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Start:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	set textInverse,(iy+textFlags)
	ld hl,Title
	bcall(_PutS)
	res textInverse,(iy+textFlags)
	bcall(_NewLine)
	ld hl,Prompt
	bcall(_PutS)
	ld hl,0
	ld (Count),hl
KeyLoop:
	bcall(_GetKey)
	cp kClear
	jr z,Done
	cp kEnter
	jr z,Pressed
	cp kUp
	jr z,Pressed
	cp kDown
	jr nz,KeyLoop
Pressed:
	ld hl,(Count)
	inc hl
	ld (Count),hl
	ld a,3
	ld (curRow),a
	xor a
	ld (curCol),a
	bcall(_DispHL)
	jr KeyLoop
Done:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,Bye
	bcall(_PutS)
	bcall(_NewLine)
	ret
;@data
Title:	db "  KEY COUNTER   ",0
Prompt:	db "ENTER, UP, DOWN",0
Bye:	db "Goodbye!",0
Count:	dw 0
