; Tanks for Ion: the tank turns and drives with the arrow keys read straight
; from the keypad port; its four pictures are found through a table of
; pointers indexed by the direction; walls come from a level of bytes.
	include "calc.inc"
ionPutSprite	equ 4089h
ionFastCopy	equ 4092h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Tanks v0.3",0
;@code
Start:
	ld a,44
	ld (TankX),a
	ld a,28
	ld (TankY),a
	xor a
	ld (Facing),a
	ld (Moves),a
	ld (Moves+1),a
GameLoop:
	bcall(_GrBufClr)
	call DrawWalls
	call DrawTank
	call ionFastCopy
	ld a,0FFh
	out (1),a
	ld a,0FEh
	out (1),a
	nop
	nop
	in a,(1)
	bit 0,a
	jr z,Down
	bit 3,a
	jr z,Up
	bit 1,a
	jr z,Left
	bit 2,a
	jr z,Right
	ld a,0FFh
	out (1),a
	ld a,0FDh
	out (1),a
	nop
	nop
	in a,(1)
	bit 6,a
	jr nz,GameLoop
	ld hl,(Moves)
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	bcall(_DispHL)
	ret
Down:
	ld a,2
	ld hl,TankY
	inc (hl)
	jr Moved
Up:
	xor a
	ld hl,TankY
	dec (hl)
	jr Moved
Left:
	ld a,3
	ld hl,TankX
	dec (hl)
	jr Moved
Right:
	ld a,1
	ld hl,TankX
	inc (hl)
Moved:
	ld (Facing),a
	ld hl,(Moves)
	inc hl
	ld (Moves),hl
	jp GameLoop

DrawTank:
	ld a,(Facing)
	add a,a
	ld e,a
	ld d,0
	ld hl,TankPics
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	push hl
	pop ix
	ld a,(TankY)
	ld l,a
	ld a,(TankX)
	ld b,8
	jp ionPutSprite

DrawWalls:
	ld hl,Level
	ld de,plotSScreen
	ld b,LevelEnd-Level
WallByte:
	ld a,(hl)
	ld (de),a
	inc hl
	push hl
	ld hl,84
	add hl,de
	ex de,hl
	pop hl
	djnz WallByte
	ret
;@data
TankPics:
	dw TankUp,TankRight,TankDown,TankLeft
TankUp:
	db %00011000,%00011000,%01111110,%01111110
	db %01111110,%01111110,%01100110,%00000000
TankRight:
	db %00000000,%01111100,%01111100,%01111111
	db %01111111,%01111100,%01111100,%00000000
TankDown:
	db %00000000,%01100110,%01111110,%01111110
	db %01111110,%01111110,%00011000,%00011000
TankLeft:
	db %00000000,%00111110,%00111110,%11111110
	db %11111110,%00111110,%00111110,%00000000
Level:
	db 0FFh,81h,81h,0BDh,81h,81h,0FFh
LevelEnd:
TankX:	db 0
TankY:	db 0
Facing:	db 0
Moves:	dw 0
