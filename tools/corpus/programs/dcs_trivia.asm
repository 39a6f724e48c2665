; Trivia for Doors CS: each question is a record of a link to the next one,
; the question, three answers and the number of the right one; the player
; picks with 1, 2 or 3 and the score is shown at the end.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	xor d
	ret
	jr Start
;@data
	dw Title
	db 7,0
	dw 0
	dw 0
Title:	db "Trivia",0
;@code
Start:
	xor a
	ld (Score),a
	ld ix,Question1
Ask:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld l,(ix+2)
	ld h,(ix+3)
	bcall(_PutS)
	ld b,3
	push ix
	pop hl
	ld de,4
	add hl,de
ShowAnswer:
	push bc
	push hl
	bcall(_NewLine)
	pop hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	push hl
	ex de,hl
	bcall(_PutS)
	pop hl
	pop bc
	djnz ShowAnswer
Choose:
	bcall(_GetKey)
	sub k1-1
	jr z,Choose
	cp 4
	jr nc,Choose
	cp (ix+10)
	jr nz,Wrong
	ld hl,Score
	inc (hl)
Wrong:
	ld l,(ix+0)
	ld h,(ix+1)
	ld a,h
	or l
	jr z,Finished
	push hl
	pop ix
	jr Ask
Finished:
	bcall(_NewLine)
	ld a,(Score)
	ld l,a
	ld h,0
	bcall(_DispHL)
	bcall(_GetKey)
	ret
;@data
Question1:
	dw Question2
	dw Q1Text
	dw Q1A,Q1B,Q1C
	db 2
Question2:
	dw 0
	dw Q2Text
	dw Q2A,Q2B,Q2C
	db 3
Q1Text:	db "Z80 speed?",0
Q1A:	db "1 MHz",0
Q1B:	db "6 MHz",0
Q1C:	db "60 MHz",0
Q2Text:	db "Screen width?",0
Q2A:	db "64",0
Q2B:	db "84",0
Q2C:	db "96",0
Score:	db 0
