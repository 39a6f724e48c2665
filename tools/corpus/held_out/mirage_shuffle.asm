; A card shuffler for MirageOS: a deck of 16 card numbers is shuffled by
; swapping each card with one picked by irandom, then the first five are
; shown as their names, found in a table of pointers to the names.
	include "calc.inc"
irandom		equ 4086h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
;@data
	db 1
	db 00000000b,00000000b
	db 00111111b,11000000b
	db 00100000b,01000000b
	db 00101010b,01000000b
	db 00100100b,01000000b
	db 00101010b,01000000b
	db 00100000b,01000000b
	db 00111111b,11000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db "Shuffler",0
;@code
Start:
	ld hl,Deck
	ld c,16
Shuffle:
	push hl
	push bc
	ld b,16
	call irandom
	ld e,a
	ld d,0
	ld hl,Deck
	add hl,de
	ex de,hl
	pop bc
	pop hl
	ld a,(de)
	ld b,(hl)
	ld (hl),a
	ld a,b
	ld (de),a
	inc hl
	dec c
	jr nz,Shuffle
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,Deck
	ld b,5
ShowCard:
	push bc
	push hl
	ld a,(hl)
	and 3
	add a,a
	ld e,a
	ld d,0
	ld hl,SuitNames
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	bcall(_PutS)
	bcall(_NewLine)
	pop hl
	inc hl
	pop bc
	djnz ShowCard
	bcall(_GetKey)
	ret
;@data
Deck:
	db 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15
SuitNames:
	dw Hearts,Spades,Clubs,Diamonds
Hearts:	db "Hearts",0
Spades:	db "Spades",0
Clubs:	db "Clubs",0
Diamonds:	db "Diamonds",0
