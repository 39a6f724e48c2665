; A MirageOS utility: a menu drawn from a table of string pointers, the
; choice run through a jump table.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
;@data
	db 1
	db 00000000b,00000000b
	db 01111111b,11111100b
	db 01000000b,00000100b
	db 01011111b,11110100b
	db 01010000b,00010100b
	db 01010111b,11010100b
	db 01010100b,01010100b
	db 01010100b,01010100b
	db 01010111b,11010100b
	db 01010000b,00010100b
	db 01011111b,11110100b
	db 01000000b,00000100b
	db 01111111b,11111100b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db "Unit Converter",0
;@code
Start:
	xor a
	ld (Choice),a
ShowMenu:
	bcall(_ClrLCDFull)
	ld hl,0
	ld (curRow),hl
	ld b,ItemCount
	ld c,0
MenuLine:
	push bc
	ld a,(Choice)
	cp c
	jr nz,Plain
	set textInverse,(iy+textFlags)
Plain:
	ld a,c
	add a,a
	ld e,a
	ld d,0
	ld hl,Items
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	bcall(_PutS)
	bcall(_NewLine)
	res textInverse,(iy+textFlags)
	pop bc
	inc c
	djnz MenuLine
GetChoice:
	bcall(_GetKey)
	cp kUp
	jr z,Up
	cp kDown
	jr z,Down
	cp kEnter
	jr z,Run
	cp kClear
	ret z
	jr GetChoice
Up:
	ld a,(Choice)
	or a
	jr z,GetChoice
	dec a
	ld (Choice),a
	jr ShowMenu
Down:
	ld a,(Choice)
	cp ItemCount-1
	jr z,GetChoice
	inc a
	ld (Choice),a
	jr ShowMenu
Run:
	ld a,(Choice)
	add a,a
	ld e,a
	ld d,0
	ld hl,Actions
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	jp (hl)

Inches:
	ld hl,254
	jr ShowResult
Feet:
	ld hl,3048
	jr ShowResult
Miles:
	ld hl,1609
	jr ShowResult
Pounds:
	ld hl,454
ShowResult:
	push hl
	bcall(_ClrLCDFull)
	ld hl,0
	ld (curRow),hl
	ld hl,Factor
	bcall(_PutS)
	pop hl
	bcall(_DispHL)
	bcall(_GetKey)
	jp ShowMenu
About:
	bcall(_ClrLCDFull)
	ld hl,0
	ld (curRow),hl
	ld hl,AboutText
	bcall(_PutS)
	bcall(_GetKey)
	jp ShowMenu
;@data
ItemCount	equ 5
Items:	dw ItemIn,ItemFt,ItemMi,ItemLb,ItemAbout
Actions:	dw Inches,Feet,Miles,Pounds,About
ItemIn:	db "Inches to cm",0
ItemFt:	db "Feet to mm",0
ItemMi:	db "Miles to m",0
ItemLb:	db "Pounds to g",0
ItemAbout:	db "About",0
Factor:	db "Factor x100:",0
AboutText:	db "Unit Converter  by the Quorvel  developers",0
Choice:	db 0
