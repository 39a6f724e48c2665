; A nostub title card with its own font: letters are numbers 1 to 26 (0
; a space, FFh the end) and each has 5 columns of 8 pixels; the columns are
; written straight into the graph buffer's bits.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_GrBufClr)
	ld hl,Title
	ld de,plotSScreen+12*10+1
NextLetter:
	ld a,(hl)
	cp 0FFh
	jr z,Shown
	push hl
	push de
	ld l,a
	ld h,0
	ld b,h
	ld c,l
	add hl,hl
	add hl,hl
	add hl,bc
	ld bc,Font
	add hl,bc
	ld b,5
Column:
	ld a,(hl)
	ld (de),a
	inc hl
	push hl
	ld hl,12
	add hl,de
	ex de,hl
	pop hl
	djnz Column
	pop de
	inc de
	pop hl
	inc hl
	jr NextLetter
Shown:
	bcall(_GrBufCpy)
	bcall(_GetKey)
	ret
;@data
Title:
	db 8,5,12,12,15,0,23,15,18,12,4,0FFh
Font:
	db 0,0,0,0,0
	db 7Eh,11h,11h,11h,7Eh
	db 7Fh,49h,49h,49h,36h
	db 3Eh,41h,41h,41h,22h
	db 7Fh,41h,41h,22h,1Ch
	db 7Fh,49h,49h,49h,41h
	db 7Fh,09h,09h,09h,01h
	db 3Eh,41h,49h,49h,7Ah
	db 7Fh,08h,08h,08h,7Fh
	db 00h,41h,7Fh,41h,00h
	db 20h,40h,41h,3Fh,01h
	db 7Fh,08h,14h,22h,41h
	db 7Fh,40h,40h,40h,40h
	db 7Fh,02h,0Ch,02h,7Fh
	db 7Fh,04h,08h,10h,7Fh
	db 3Eh,41h,41h,41h,3Eh
	db 7Fh,09h,09h,09h,06h
	db 3Eh,41h,51h,21h,5Eh
	db 7Fh,09h,19h,29h,46h
	db 46h,49h,49h,49h,31h
	db 01h,01h,7Fh,01h,01h
	db 3Fh,40h,40h,40h,3Fh
	db 1Fh,20h,40h,20h,1Fh
	db 3Fh,40h,38h,40h,3Fh
	db 63h,14h,08h,14h,63h
	db 07h,08h,70h,08h,07h
	db 61h,51h,49h,45h,43h
