; A game loop whose states are routines reached only through addresses the
; code loads and pushes ("ld hl,State / push hl / ret"), and return addresses
; pushed before a jump.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_RunIndicOff)
	ld hl,TitleState
	ld (State),hl
Loop:
	ld hl,Loop
	push hl
	ld hl,(State)
	push hl
	ret

TitleState:
	bcall(_ClrLCDFull)
	ld hl,0
	ld (curRow),hl
	ld hl,TitleText
	bcall(_PutS)
	bcall(_GetKey)
	cp kClear
	jr z,QuitState
	ld hl,PlayState
	ld (State),hl
	ret

PlayState:
	ld hl,Score
	inc (hl)
	ld hl,AfterDraw
	push hl
	jp DrawScore
AfterDraw:
	bcall(_GetCSC)
	cp skEnter
	ret nz
	ld hl,OverState
	ld (State),hl
	ret

OverState:
	bcall(_ClrLCDFull)
	ld hl,0
	ld (curRow),hl
	ld hl,OverText
	bcall(_PutS)
	bcall(_GetKey)
	xor a
	ld (Score),a
	ld hl,TitleState
	ld (State),hl
	ret

QuitState:
	pop hl
	bcall(_ClrLCDFull)
	ret

DrawScore:
	ld hl,0
	ld (curRow),hl
	ld a,(Score)
	ld l,a
	ld h,0
	bcall(_DispHL)
	ret
;@data
State:	dw 0
Score:	db 0
TitleText:	db "Press a key",0
OverText:	db "Game over",0
