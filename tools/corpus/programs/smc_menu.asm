; A nostub picker: the highlighted entry is kept inside an instruction's
; operand (the code writes it there), and the entries' texts are found
; through a table of pointers indexed by that number.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Main:
	bcall(_ClrLCDFull)
	ld b,4
	ld c,0
ShowAll:
	push bc
	ld a,c
	ld (curRow),a
	xor a
	ld (curCol),a
Selected:
	ld a,0
	cp c
	jr nz,NotSelected
	set textInverse,(iy+textFlags)
NotSelected:
	ld a,c
	add a,a
	ld e,a
	ld d,0
	ld hl,Entries
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	bcall(_PutS)
	res textInverse,(iy+textFlags)
	pop bc
	inc c
	djnz ShowAll
	bcall(_GetKey)
	cp kClear
	ret z
	cp kDown
	jr nz,NotDown
	ld a,(Selected+1)
	inc a
	and 3
	ld (Selected+1),a
	jr Main
NotDown:
	cp kUp
	jr nz,Main
	ld a,(Selected+1)
	dec a
	and 3
	ld (Selected+1),a
	jr Main
;@data
Entries:
	dw Entry1,Entry2,Entry3,Entry4
Entry1:	db "New game",0
Entry2:	db "Continue",0
Entry3:	db "Options",0
Entry4:	db "Quit",0
