; TI-83 Plus assembly program, 164 bytes, 9D95h to 9E38h
; Written by Quorvel; pasmo and z80asm assemble it to the AsmComp token and the program's bytes.

bcall:	macro address
	rst 28h
	dw 0+address
	endm

MinY:         equ 8A82h
_GrBufCpy:    equ 486Ah
_PutC:        equ 4504h
plotSScreen:  equ 9340h
t2ByteTok:    equ 0BBh
tAsmCmp:      equ 6Dh

	org 9D93h
	db t2ByteTok,tAsmCmp
	ld hl,MinY+8
	ld (hl),0C3h
	inc hl
	ld de,int_9DE3
	ld (hl),e
	inc hl
	ld (hl),d
	ld hl,sprite_9E0C
	ld de,plotSScreen
	ld bc,0024h
	ldir
	ld ix,sprite_9E30
	ld b,08h
	ld a,28h
	ld l,14h
	call 4089h
	bcall(_GrBufCpy)
	ld hl,str_9DEC
	call sub_9DD4
	ld a,'!'
	bcall(_PutC)
	ld hl,table_9DF8
	ld e,(hl)
	inc hl
	ld d,(hl)
	ex de,hl
	call sub_9DD4
	db 0CBh,37h		; sll a
	ret
sub_9DD4:
	ld a,(hl)
	inc hl
	or a
	ret z
	cp ' '
	jr nz,L9DDE
	ld a,'.'
L9DDE:
	bcall(_PutC)
	jr sub_9DD4
int_9DE3:
	push hl
	ld hl,var_9E38
	inc (hl)
	pop hl
	ei
	reti
str_9DEC:
	db "Hello world",0
table_9DF8:
	dw str_9DFC,str_9E04
str_9DFC:
	db "Ann Lee",0
str_9E04:
	db "Bob Ray",0
sprite_9E0C:
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
	db 80h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,01h
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
sprite_9E30:
	db %00111100
	db %01111110
	db %11111111
	db %11111111
	db %11111111
	db %11111111
	db %01111110
	db %00111100
var_9E38:
	db 00h
