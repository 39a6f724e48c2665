; A tutorial demo: pages of text in the small font, turned with the arrow
; keys, each page a list of lines found through a table of page pointers.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	xor a
	ld (Page),a
	set appAutoScroll,(iy+appFlags)
ShowPage:
	bcall(_ClrLCDFull)
	bcall(_GrBufClr)
	ld a,(Page)
	add a,a
	ld e,a
	ld d,0
	ld hl,Pages
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	xor a
	ld (penRow),a
NextLine:
	ld a,(hl)
	or a
	jr z,WaitKey
	xor a
	ld (penCol),a
	bcall(_VPutS)
	ld a,(penRow)
	add a,7
	ld (penRow),a
	jr NextLine
WaitKey:
	bcall(_GetKey)
	cp kRight
	jr z,Forward
	cp kLeft
	jr z,Back
	cp kClear
	jr nz,WaitKey
	res appAutoScroll,(iy+appFlags)
	ret
Forward:
	ld a,(Page)
	cp PageCount-1
	jr z,WaitKey
	inc a
	ld (Page),a
	jr ShowPage
Back:
	ld a,(Page)
	or a
	jr z,WaitKey
	dec a
	ld (Page),a
	jr ShowPage
;@data
PageCount	equ 3
Pages:	dw Page1,Page2,Page3
Page1:
	db "Lesson 1: registers",0
	db "The Z80 has seven",0
	db "8-bit registers: a,",0
	db "b, c, d, e, h and l.",0
	db "Pairs bc, de and hl",0
	db "hold 16-bit values.",0
	db 0
Page2:
	db "Lesson 2: ROM calls",0
	db "bcall(_PutS) shows",0
	db "the text at hl on",0
	db "the home screen.",0
	db 0
Page3:
	db "Lesson 3: the keys",0
	db "bcall(_GetKey) waits",0
	db "for a key and returns",0
	db "its code in a.",0
	db "Press CLEAR to quit.",0
	db 0
Page:	db 0
