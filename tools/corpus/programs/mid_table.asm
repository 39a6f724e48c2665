; A nostub dungeon's room table: rooms are numbered from 1, so the code
; points one record before the table and adds the number times 4; each
; record holds the room's doors and its treasure. The walls of the first
; room are a block of map bytes read from its middle.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Start:
	ld a,1
	ld (Room),a
Enter:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld a,(Room)
	ld l,a
	ld h,0
	add hl,hl
	add hl,hl
	ld de,Rooms-4
	add hl,de
	ld a,(hl)
	ld (North),a
	inc hl
	ld a,(hl)
	ld (South),a
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	ex de,hl
	bcall(_PutS)
	ld hl,Walls+24
	ld b,12
	ld de,plotSScreen+12*20
CopyWall:
	ld a,(hl)
	ld (de),a
	inc hl
	inc de
	djnz CopyWall
	bcall(_GrBufCpy)
	bcall(_GetKey)
	cp kUp
	jr z,GoNorth
	cp kDown
	jr z,GoSouth
	ret
GoNorth:
	ld a,(North)
	jr Move
GoSouth:
	ld a,(South)
Move:
	or a
	jr z,Enter
	ld (Room),a
	jr Enter
;@data
Rooms:
	db 2,0
	dw Hall
	db 3,1
	dw Armory
	db 0,2
	dw Vault
Hall:	db "Hall",0
Armory:	db "Armory",0
Vault:	db "Vault",0
Walls:
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
	db 0C0h,00h,00h,18h,00h,00h,00h,00h,18h,00h,00h,03h
	db 0C0h,00h,3Ch,18h,3Eh,00h,00h,7Ch,18h,3Ch,00h,03h
	db 0C3h,0C0h,24h,00h,22h,00h,00h,44h,00h,24h,03h,0C3h
Room:	db 0
North:	db 0
South:	db 0
