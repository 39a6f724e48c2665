; A marquee for Ion: a message slides in from the right in the small font;
; each frame the text is drawn one pixel further left by a routine that
; takes the text in HL, then the screen is copied with ionFastCopy.
	include "calc.inc"
ionFastCopy	equ 96CDh
textWrite	equ 7
sGrFlags	equ 14h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Marquee",0
;@code
Start:
	set textWrite,(iy+sGrFlags)
	ld a,95
	ld (Column),a
Frame:
	bcall(_GrBufClr)
	ld hl,Message
	call DrawAt
	call ionFastCopy
	ld b,30
Pause:
	halt
	djnz Pause
	ld a,(Column)
	dec a
	ld (Column),a
	cp 2
	jr nc,Frame
	res textWrite,(iy+sGrFlags)
	bcall(_GetKey)
	ret
DrawAt:
	ld a,(Column)
	ld (penCol),a
	ld a,28
	ld (penRow),a
	bcall(_VPutS)
	ret
;@data
Message:
	db "Welcome to the show",0
Column:
	db 0
