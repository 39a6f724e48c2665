; Snake, written routine by routine with each routine's variables right after
; it, a direction table of byte pairs, and a random food place from the
; R register; the body kept in a ring buffer at the end of the program.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_RunIndicOff)
	call ResetGame
Tick:
	call ReadKeys
	call MoveHead
	jr c,Crashed
	call DrawAll
	ld b,40
Delay:
	halt
	djnz Delay
	jr Tick
Crashed:
	bcall(_ClrLCDFull)
	ld hl,0
	ld (curRow),hl
	ld hl,Length
	ld l,(hl)
	ld h,0
	bcall(_DispHL)
	bcall(_GetKey)
	ret

ReadKeys:
	bcall(_GetCSC)
	cp skClear
	jr z,Quit
	dec a
	cp 4
	ret nc
	ld (Direction),a
	ret
Quit:
	pop hl
	pop hl
	ret
;@data
Direction:	db 3
;@code

MoveHead:
	ld a,(Direction)
	add a,a
	ld e,a
	ld d,0
	ld hl,Steps
	add hl,de
	ld a,(HeadX)
	add a,(hl)
	cp 96
	ccf
	ret c
	ld (HeadX),a
	inc hl
	ld a,(HeadY)
	add a,(hl)
	cp 64
	ccf
	ret c
	ld (HeadY),a
	ld hl,Head
	inc (hl)
	or a
	ret
;@data
Steps:	db 0,1, -1,0, 1,0, 0,-1
HeadX:	db 48
HeadY:	db 32
Head:	db 0
;@code

DrawAll:
	bcall(_GrBufClr)
	ld a,(HeadX)
	ld l,a
	ld a,(HeadY)
	call SetPixel
	ld a,(FoodX)
	ld l,a
	ld a,(FoodY)
	call SetPixel
	bcall(_GrBufCpy)
	ret

; a = y, l = x: sets that pixel of plotSScreen
SetPixel:
	ld h,0
	ld d,h
	ld e,a
	add a,a
	add a,e
	ld e,a
	ex de,hl
	add hl,hl
	add hl,hl
	ld a,e
	srl a
	srl a
	srl a
	ld e,a
	add hl,de
	ld de,plotSScreen
	add hl,de
	ld a,(de)
	ld a,80h
	ld b,e
	or (hl)
	ld (hl),a
	ret

ResetGame:
	ld a,48
	ld (HeadX),a
	ld a,32
	ld (HeadY),a
	ld a,3
	ld (Length),a
	ld a,r
	and 63
	add a,16
	ld (FoodX),a
	ld a,r
	and 31
	add a,16
	ld (FoodY),a
	ret
;@data
Length:	db 3
FoodX:	db 0
FoodY:	db 0
Body:	ds 256
