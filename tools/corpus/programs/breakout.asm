; Breakout for Ion: a ball with signed speeds, a wall of bricks kept as one
; byte each, a paddle sprite, and a score shown digit by digit through a
; table of powers of ten.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Init
;@data
	db "Breakout",0
;@code
Init:
	ld hl,Bricks
	ld b,BrickCount
	ld a,1
FillBricks:
	ld (hl),a
	inc hl
	djnz FillBricks
	ld hl,0
	ld (Score),hl
Frame:
	bcall(_GrBufClr)
	call DrawBricks
	call DrawPaddle
	call MoveBall
	jr c,Lost
	call ShowScore
	bcall(_GrBufCpy)
	bcall(_GetCSC)
	cp skClear
	ret z
	cp skLeft
	jr nz,NotLeft
	ld a,(PaddleX)
	sub 2
	jr c,Frame
	ld (PaddleX),a
	jr Frame
NotLeft:
	cp skRight
	jr nz,Frame
	ld a,(PaddleX)
	cp 80
	jr nc,Frame
	add a,2
	ld (PaddleX),a
	jr Frame
Lost:
	bcall(_ClrLCDFull)
	bcall(_GetKey)
	ret

MoveBall:
	ld a,(BallX)
	ld hl,SpeedX
	add a,(hl)
	cp 95
	jr c,XInside
	ld a,(hl)
	neg
	ld (hl),a
	ld a,(BallX)
XInside:
	ld (BallX),a
	ld a,(BallY)
	ld hl,SpeedY
	add a,(hl)
	cp 2
	jr nc,NotTop
	ld a,1
	ld (hl),a
	jr YDone
NotTop:
	cp 58
	jr c,YDone
	ld b,a
	ld a,(BallX)
	ld c,a
	ld a,(PaddleX)
	cp c
	jr nc,Missed
	add a,16
	cp c
	jr c,Missed
	ld a,-1
	ld (hl),a
	ld a,b
YDone:
	ld (BallY),a
	or a
	ret
Missed:
	scf
	ret

DrawBricks:
	ld hl,Bricks
	ld de,plotSScreen
	ld b,BrickCount
BrickLoop:
	ld a,(hl)
	or a
	jr z,NoBrick
	ld a,7Eh
	ld (de),a
NoBrick:
	inc hl
	inc de
	djnz BrickLoop
	ret

DrawPaddle:
	ld a,(PaddleX)
	srl a
	srl a
	srl a
	ld e,a
	ld d,0
	ld hl,plotSScreen+60*12
	add hl,de
	ld a,0FFh
	ld (hl),a
	inc hl
	ld (hl),a
	ret

; the score at the top right, five digits
ShowScore:
	ld a,70
	ld (penCol),a
	xor a
	ld (penRow),a
	ld hl,(Score)
	ld ix,Powers
	ld b,5
Digit:
	ld e,(ix+0)
	ld d,(ix+1)
	ld a,'0'-1
Count:
	inc a
	or a
	sbc hl,de
	jr nc,Count
	add hl,de
	push hl
	bcall(_VPutMap)
	pop hl
	inc ix
	inc ix
	djnz Digit
	ret
;@data
Powers:	dw 10000,1000,100,10,1
BrickCount	equ 36
Score:	dw 0
PaddleX:	db 40
BallX:	db 48
BallY:	db 40
SpeedX:	db 1
SpeedY:	db -1
Bricks:	ds BrickCount
