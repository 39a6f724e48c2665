; An Ion dice roller built on a library file the author pasted whole: the
; roll and the display are used, the library's line and box routines that
; call Ion's ionFastCopy and ionRandom are left in, called by nothing.
	include "calc.inc"
ionRandom	equ 4086h
ionFastCopy	equ 4092h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Dice",0
;@code
Start:
	bcall(_ClrLCDFull)
Roll:
	bcall(_HomeUp)
	ld b,6
	call ionRandom
	inc a
	ld l,a
	ld h,0
	bcall(_DispHL)
	bcall(_GetKey)
	cp 9
	jr z,Roll
	ret
; library: a horizontal line of A bytes at HL in the graph buffer
LibHLine:
	ld b,a
LibHLineLoop:
	ld (hl),0FFh
	inc hl
	djnz LibHLineLoop
	jp ionFastCopy
; library: a box outline, B rows from HL
LibBox:
	push hl
	ld a,12
	call LibHLine
	pop hl
	ld de,12
LibBoxRow:
	set 7,(hl)
	add hl,de
	djnz LibBoxRow
	call ionFastCopy
	ret
; library: noise over the screen
LibNoise:
	ld hl,plotSScreen
	ld bc,768
LibNoiseByte:
	push bc
	ld b,0
	call ionRandom
	ld (hl),a
	inc hl
	pop bc
	dec bc
	ld a,b
	or c
	jr nz,LibNoiseByte
	call ionFastCopy
	ret
;@data
Version:	db 1,2
