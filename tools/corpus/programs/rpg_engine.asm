; A tile engine as a game's core: a jump table of entry points at the start
; (the game calls through it), a map with tiles of 8x8 sprites, a font for
; dialogue, self-modifying code, and a dialogue box drawn with _VPutMap.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	jp Init
	jp DrawMap
	jp Dialogue
	jp Scroll
Init:
	bcall(_RunIndicOff)
	bcall(_GrBufClr)
	xor a
	ld (MapX),a
	ld (MapY),a
	call DrawMap
	ld hl,Greeting
	call Dialogue
GameLoop:
	bcall(_GetCSC)
	cp skClear
	ret z
	cp skRight
	jr nz,NotRight
	ld a,1
	call Scroll
	jr GameLoop
NotRight:
	cp skLeft
	jr nz,GameLoop
	ld a,-1
	call Scroll
	jr GameLoop

; a = columns to move: changes the map's origin and redraws
Scroll:
	ld (ScrollBy+1),a
	ld a,(MapX)
ScrollBy:
	add a,0
	cp 20
	ret nc
	ld (MapX),a
DrawMap:
	bcall(_GrBufClr)
	ld a,(MapX)
	ld e,a
	ld d,0
	ld hl,Map
	add hl,de
	ld c,0
DrawRowLoop:
	ld b,0
	push hl
DrawColLoop:
	ld a,(hl)
	push hl
	push bc
	call DrawTile
	pop bc
	pop hl
	inc hl
	inc b
	ld a,b
	cp 12
	jr nz,DrawColLoop
	pop hl
	ld de,32
	add hl,de
	inc c
	ld a,c
	cp 8
	jr nz,DrawRowLoop
	bcall(_GrBufCpy)
	ret

; a = tile, b = column, c = row
DrawTile:
	ld l,a
	ld h,0
	add hl,hl
	add hl,hl
	add hl,hl
	ld de,Tiles
	add hl,de
	ex de,hl
	ld a,c
	add a,a
	add a,a
	add a,a
	ld l,a
	ld h,0
	add hl,hl
	add hl,hl
	push de
	ld d,h
	ld e,l
	add hl,hl
	add hl,de
	pop de
	ld a,b
	add a,l
	ld l,a
	jr nc,NoCarry
	inc h
NoCarry:
	push de
	ld de,plotSScreen
	add hl,de
	pop de
	ld b,8
TileRow:
	ld a,(de)
	ld (hl),a
	inc de
	push de
	ld de,12
	add hl,de
	pop de
	djnz TileRow
	ret

; hl = text: a box at the bottom, the text in the small font
Dialogue:
	push hl
	ld hl,plotSScreen+12*48
	ld b,16*12
	ld a,0FFh
Box:
	ld (hl),a
	inc hl
	djnz Box
	bcall(_GrBufCpy)
	pop hl
	ld a,50
	ld (penRow),a
	ld a,2
	ld (penCol),a
	set textInverse,(iy+textFlags)
	bcall(_VPutS)
	res textInverse,(iy+textFlags)
	ret
;@data
MapX:	db 0
MapY:	db 0
Greeting:	db "Welcome, traveller!",0
Tiles:
	db 00h,00h,00h,00h,00h,00h,00h,00h
	db 0FFh,81h,81h,81h,81h,81h,81h,0FFh
	db 10h,38h,7Ch,0FEh,38h,38h,38h,00h
	db 00h,66h,0FFh,0FFh,7Eh,3Ch,18h,00h
	db 3Ch,42h,99h,0A1h,0A1h,99h,42h,3Ch
	db 18h,18h,3Ch,7Eh,18h,18h,18h,18h
	db 0AAh,55h,0AAh,55h,0AAh,55h,0AAh,55h
	db 0E7h,0E7h,00h,7Eh,7Eh,00h,0E7h,0E7h
Map:
	db 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1
	db 1,0,0,2,0,0,0,0,5,0,0,0,3,0,0,0,0,2,0,0,0,0,0,4,0,0,0,0,0,0,0,1
	db 1,0,6,6,6,0,2,0,5,0,7,7,7,0,0,2,0,0,0,6,6,6,0,0,0,2,0,0,3,0,0,1
	db 1,0,6,3,6,0,0,0,0,0,7,4,7,0,0,0,0,5,0,6,4,6,0,2,0,0,0,0,0,0,0,1
	db 1,0,6,0,6,0,0,2,0,0,7,0,7,0,2,0,0,5,0,6,0,6,0,0,0,0,5,0,0,2,0,1
	db 1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1
	db 1,2,0,0,0,3,0,0,2,0,0,0,0,0,3,0,0,0,2,0,0,0,0,0,3,0,0,0,2,0,0,1
	db 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1
