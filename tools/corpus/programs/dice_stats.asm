; A nostub dice test: 600 rolls from a small shift-register generator are
; counted in a table of six words, then each face's count is shown on its
; own row with its face number.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ld hl,Counts
	ld b,12
Clear:
	ld (hl),0
	inc hl
	djnz Clear
	ld bc,600
Roll:
	push bc
	call Random
	and 7
	cp 6
	jr nc,Reroll
	add a,a
	ld e,a
	ld d,0
	ld hl,Counts
	add hl,de
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc de
	ld (hl),d
	dec hl
	ld (hl),e
	pop bc
	dec bc
	ld a,b
	or c
	jr nz,Roll
	jr Show
Reroll:
	pop bc
	jr Roll
Show:
	bcall(_ClrLCDFull)
	ld hl,Counts
	ld b,0
ShowFace:
	push hl
	push bc
	ld a,b
	ld (curRow),a
	xor a
	ld (curCol),a
	ld a,b
	add a,'1'
	bcall(_PutC)
	ld a,':'
	bcall(_PutC)
	pop bc
	pop hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	push hl
	push bc
	ex de,hl
	bcall(_DispHL)
	pop bc
	pop hl
	inc b
	ld a,b
	cp 6
	jr nz,ShowFace
	bcall(_GetKey)
	ret
Random:
	ld a,(Seed)
	srl a
	jr nc,NoTap
	xor 0B8h
NoTap:
	ld (Seed),a
	ret
;@data
Seed:	db 5Ah
Counts:	dw 0,0,0,0,0,0
