; A falling-block game for Ion: the pieces are 8x8 sprites drawn with
; Ion's ionPutSprite, the score line is printed by a routine that reads the
; text after its call, and a routine from the author's library is left unused.
	include "calc.inc"
ionPutSprite	equ 9DF7h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Blocks",0
;@code
Start:
	bcall(_GrBufClr)
	xor a
	ld (Row),a
Fall:
	ld a,(Row)
	ld l,a
	ld a,40
	ld b,8
	ld ix,Piece
	call ionPutSprite
	bcall(_GrBufCpy)
	call Pause
	ld a,(Row)
	ld l,a
	ld a,40
	ld b,8
	ld ix,Piece
	call ionPutSprite
	ld a,(Row)
	add a,2
	ld (Row),a
	cp 56
	jr c,Fall
	ld hl,0
	ld (curRow),hl
	call Say
;@data
	db "Game over",0
;@code
	bcall(_GetKey)
	ret

; prints the text after the call
Say:
	pop hl
	bcall(_PutS)
	jp (hl)

; waits about 1/10 s
Pause:
	ld bc,4000
PauseLoop:
	dec bc
	ld a,b
	or c
	jr nz,PauseLoop
	ret

; hl = hl * 12 (a row of the graph buffer); never called
TimesTwelve:
	add hl,hl
	add hl,hl
	ld d,h
	ld e,l
	add hl,hl
	add hl,de
	ret
;@data
Piece:
	db %11111111
	db %10000001
	db %10111101
	db %10100101
	db %10100101
	db %10111101
	db %10000001
	db %11111111
Row:	db 0
