; A text adventure: rooms as records (name, description, exits), verbs in a
; table of words each followed by the address of its routine.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ld hl,Hall
	ld (Room),hl
Describe:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,(Room)
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	push hl
	ex de,hl
	bcall(_PutS)
	bcall(_NewLine)
	pop hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	ex de,hl
	bcall(_PutS)
Command:
	bcall(_GetKey)
	cp kClear
	ret z
	ld hl,Verbs
FindVerb:
	ld b,(hl)
	inc b
	dec b
	jr z,Command
	inc hl
	cp b
	jr z,Found
	inc hl
	inc hl
	jr FindVerb
Found:
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	jp (hl)

GoNorth:
	ld e,4
	jr Go
GoSouth:
	ld e,6
	jr Go
GoEast:
	ld e,8
Go:
	ld d,0
	ld hl,(Room)
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	or h
	jr z,Blocked
	ld (Room),hl
	jp Describe
Blocked:
	ld hl,NoWay
	bcall(_NewLine)
	bcall(_PutS)
	jp Command
Look:
	jp Describe
;@data
Verbs:
	db kUp
	dw GoNorth
	db kDown
	dw GoSouth
	db kRight
	dw GoEast
	db kEnter
	dw Look
	db 0
Room:	dw 0
Hall:	dw HallName,HallText,Library,Cellar,Garden
Library:	dw LibraryName,LibraryText,0,Hall,0
Cellar:	dw CellarName,CellarText,Hall,0,0
Garden:	dw GardenName,GardenText,0,0,0
HallName:	db "The Hall",0
HallText:	db "Doors lead north  and south; a gate east.",0
LibraryName:	db "The Library",0
LibraryText:	db "Dusty shelves.",0
CellarName:	db "The Cellar",0
CellarText:	db "It is dark and  damp here.",0
GardenName:	db "The Garden",0
GardenText:	db "Roses. You win!",0
NoWay:	db "You cannot go",0
