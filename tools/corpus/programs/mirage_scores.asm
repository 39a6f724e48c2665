; A MirageOS game's score screen: the shell's own routines called at their
; fixed addresses, a high-score table of records (three letters and a word),
; and a routine that inserts a new score.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
;@data
	db 1
	db 00h,00h,3Fh,0F8h,20h,08h,2Fh,0E8h,28h,28h,28h,28h,2Fh,0E8h,20h,08h
	db 3Fh,0F8h,01h,00h,07h,0C0h,00h,00h,00h,00h,00h,00h,00h,00h
	db "High Scores",0
;@code
fastcopy	equ 4092h
setupint	equ 40A1h
	call setupint
	ld hl,(NewScore)
	call Insert
	bcall(_GrBufClr)
	xor a
	ld (penRow),a
	ld hl,Table
	ld b,5
Row:
	push bc
	xor a
	ld (penCol),a
	push hl
	ld de,Name
	ld bc,3
	ldir
	ld hl,Name
	bcall(_VPutS)
	pop hl
	inc hl
	inc hl
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	push hl
	ex de,hl
	ld a,40
	ld (penCol),a
	bcall(_SetXXOP1)
	pop hl
	ld a,(penRow)
	add a,8
	ld (penRow),a
	pop bc
	djnz Row
	call fastcopy
	bcall(_GetKey)
	ret

; hl = a score: put in the table if it beats one there, the rest moved down
Insert:
	ex de,hl
	ld hl,Table+3
	ld b,5
Find:
	ld a,(hl)
	inc hl
	push hl
	ld h,(hl)
	ld l,a
	or a
	sbc hl,de
	pop hl
	jr c,Place
	inc hl
	inc hl
	inc hl
	inc hl
	djnz Find
	ret
Place:
	dec hl
	ld (hl),e
	inc hl
	ld (hl),d
	ret
;@data
NewScore:	dw 2500
Name:	db "???",0
Table:
	db "ABE"
	dw 5000
	db "KIM"
	dw 3200
	db "LEO"
	dw 2100
	db "MAX"
	dw 900
	db "ZOE"
	dw 150
