; An Ion platformer's level loader: the level is kept as runs (a count and
; a tile) and unpacked into a 16x8 map; each tile is drawn from a table of
; 8x8 sprites by its number times 8.
	include "calc.inc"
ionPutSprite	equ 4089h
ionFastCopy	equ 4092h
mapBuffer	equ appBackUpScreen
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Begin
;@data
	db "Runner L1",0
;@code
Begin:
	ld hl,Level1
	ld de,mapBuffer
Unpack:
	ld a,(hl)
	or a
	jr z,Unpacked
	ld b,a
	inc hl
	ld a,(hl)
	inc hl
PutRun:
	ld (de),a
	inc de
	djnz PutRun
	jr Unpack
Unpacked:
	ld hl,mapBuffer
	ld c,0
DrawRow:
	ld b,0
DrawTile:
	push bc
	push hl
	ld a,(hl)
	ld l,a
	ld h,0
	add hl,hl
	add hl,hl
	add hl,hl
	ld de,Tiles
	add hl,de
	push hl
	pop ix
	ld a,b
	add a,a
	add a,a
	add a,a
	ld l,c
	sla l
	sla l
	sla l
	ld b,8
	call ionPutSprite
	pop hl
	inc hl
	pop bc
	inc b
	ld a,b
	cp 12
	jr nz,DrawTile
	inc c
	ld a,c
	cp 8
	jr nz,DrawRow
	call ionFastCopy
	bcall(_GetKey)
	ret
;@data
Level1:
	db 12,1
	db 1,1,10,0,1,1
	db 1,1,3,0,2,2,5,0,1,1
	db 1,1,10,0,1,1
	db 1,1,6,0,3,3,1,0,1,1
	db 1,1,2,0,2,2,6,0,1,1
	db 1,1,9,0,1,4,1,1
	db 12,1
	db 0
Tiles:
	db 0,0,0,0,0,0,0,0
	db 0FFh,81h,0BDh,0A5h,0A5h,0BDh,81h,0FFh
	db 0FFh,0FFh,0,0,0,0,0,0
	db 18h,3Ch,7Eh,0FFh,18h,18h,18h,18h
	db 3Ch,42h,81h,81h,81h,81h,42h,3Ch
