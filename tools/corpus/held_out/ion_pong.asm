; Pong against a wall for Ion: the paddle follows the arrow keys read with
; _GetCSC, the ball bounces off the walls; both are 8-pixel sprites drawn
; with ionPutSprite from Ion's vectors, the screen copied with ionFastCopy.
	include "calc.inc"
ionPutSprite	equ 96C4h
ionFastCopy	equ 96CDh
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Wall Pong",0
;@code
Start:
	ld a,40
	ld (BallX),a
	ld a,10
	ld (BallY),a
	ld a,1
	ld (StepX),a
	ld (StepY),a
	ld a,28
	ld (PaddleY),a
Loop:
	bcall(_GrBufClr)
	ld a,(PaddleY)
	ld l,a
	xor a
	ld b,8
	ld ix,Paddle
	call ionPutSprite
	ld a,(BallY)
	ld l,a
	ld a,(BallX)
	ld b,4
	ld ix,Ball
	call ionPutSprite
	call ionFastCopy
	call MoveBall
	bcall(_GetCSC)
	cp skClear
	ret z
	cp skUp
	jr z,PaddleUp
	cp skDown
	jr nz,Loop
	ld hl,PaddleY
	inc (hl)
	inc (hl)
	jr Loop
PaddleUp:
	ld hl,PaddleY
	dec (hl)
	dec (hl)
	jr Loop
MoveBall:
	ld hl,BallX
	ld a,(StepX)
	add a,(hl)
	ld (hl),a
	cp 90
	jr c,XInside
	ld a,(StepX)
	neg
	ld (StepX),a
XInside:
	ld hl,BallY
	ld a,(StepY)
	add a,(hl)
	ld (hl),a
	cp 60
	ret c
	ld a,(StepY)
	neg
	ld (StepY),a
	ret
;@data
Paddle:
	db %11000000,%11000000,%11000000,%11000000
	db %11000000,%11000000,%11000000,%11000000
Ball:
	db %01100000,%11110000,%11110000,%01100000
BallX:	db 0
BallY:	db 0
StepX:	db 0
StepY:	db 0
PaddleY:	db 0
