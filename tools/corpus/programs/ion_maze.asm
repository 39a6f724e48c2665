; An Ion game: a ball moved through a maze of 8x8 tiles with the arrow keys,
; drawn into plotSScreen by a sprite routine of its own.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Tile Maze 1.2",0
;@code
Start:
	bcall(_RunIndicOff)
	ld a,1
	ld (PlayerX),a
	ld (PlayerY),a
	ld hl,Level1
	ld (LevelPtr),hl
MainLoop:
	call DrawMaze
	call DrawPlayer
	bcall(_GrBufCpy)
WaitKey:
	bcall(_GetCSC)
	or a
	jr z,WaitKey
	cp skClear
	jr z,Quit
	cp skUp
	jr z,MoveUp
	cp skDown
	jr z,MoveDown
	cp skLeft
	jr z,MoveLeft
	cp skRight
	jr z,MoveRight
	jr WaitKey
MoveUp:
	ld bc,0FF00h
	jr TryMove
MoveDown:
	ld bc,0100h
	jr TryMove
MoveLeft:
	ld bc,00FFh
	jr TryMove
MoveRight:
	ld bc,0001h
TryMove:
	ld a,(PlayerY)
	add a,b
	ld d,a
	ld a,(PlayerX)
	add a,c
	ld e,a
	call TileAt
	or a
	jr nz,MainLoop
	ld a,d
	ld (PlayerY),a
	ld a,e
	ld (PlayerX),a
	jr MainLoop
Quit:
	bcall(_GrBufClr)
	bcall(_ClrLCDFull)
	ret

; d = row, e = column: a = the tile there
TileAt:
	push de
	ld hl,(LevelPtr)
	ld a,d
	add a,a
	add a,a
	add a,a
	add a,a
	ld c,a
	ld b,0
	add hl,bc
	ld c,e
	add hl,bc
	ld a,(hl)
	pop de
	ret

DrawMaze:
	bcall(_GrBufClr)
	ld hl,(LevelPtr)
	ld d,0
DrawRow:
	ld e,0
DrawTile:
	ld a,(hl)
	or a
	jr z,NextTile
	push hl
	push de
	ld hl,Wall
	ld a,e
	add a,a
	add a,a
	add a,a
	ld b,a
	ld a,d
	add a,a
	add a,a
	add a,a
	ld c,a
	call PutSprite
	pop de
	pop hl
NextTile:
	inc hl
	inc e
	ld a,e
	cp 12
	jr nz,DrawTile
	inc hl
	inc hl
	inc hl
	inc hl
	inc d
	ld a,d
	cp 8
	jr nz,DrawRow
	ret

DrawPlayer:
	ld a,(PlayerX)
	add a,a
	add a,a
	add a,a
	ld b,a
	ld a,(PlayerY)
	add a,a
	add a,a
	add a,a
	ld c,a
	ld hl,Ball
; b = x (a multiple of 8), c = y, hl = 8 bytes: ors the sprite into plotSScreen
PutSprite:
	push hl
	ld h,0
	ld l,c
	add hl,hl
	add hl,hl
	ld d,h
	ld e,l
	add hl,hl
	add hl,de
	ld a,b
	srl a
	srl a
	srl a
	ld e,a
	ld d,0
	add hl,de
	ld de,plotSScreen
	add hl,de
	pop de
	ld b,8
SpriteLoop:
	ld a,(de)
	or (hl)
	ld (hl),a
	inc de
	push de
	ld de,12
	add hl,de
	pop de
	djnz SpriteLoop
	ret
;@data
Wall:	db 0FFh,81h,0BDh,0A5h,0A5h,0BDh,81h,0FFh
Ball:	db 3Ch,7Eh,0FFh,0FFh,0FFh,0FFh,7Eh,3Ch
PlayerX:	db 0
PlayerY:	db 0
LevelPtr:	dw 0
Level1:
	db 1,1,1,1,1,1,1,1,1,1,1,1,0,0,0,0
	db 1,0,0,0,1,0,0,0,0,0,0,1,0,0,0,0
	db 1,0,1,0,1,0,1,1,1,1,0,1,0,0,0,0
	db 1,0,1,0,0,0,1,0,0,1,0,1,0,0,0,0
	db 1,0,1,1,1,1,1,0,1,1,0,1,0,0,0,0
	db 1,0,0,0,0,0,0,0,1,0,0,1,0,0,0,0
	db 1,1,1,0,1,1,1,0,1,0,0,0,0,0,0,0
	db 1,1,1,1,1,1,1,1,1,1,1,1,0,0,0,0
