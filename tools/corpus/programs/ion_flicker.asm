; A grey title screen for Ion: two pictures are copied to the graph buffer
; in turn, one twice as often as the other, so their pixels look dark or
; light grey; any key ends it.
	include "calc.inc"
ionFastCopy	equ 96CDh
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Grey Title",0
;@code
Start:
	ld b,0
Flicker:
	push bc
	ld hl,Dark
	ld a,b
	and 3
	jr nz,ShowIt
	ld hl,Light
ShowIt:
	ld de,plotSScreen+12*24
	ld bc,36
	ldir
	call ionFastCopy
	pop bc
	inc b
	bcall(_GetCSC)
	or a
	jr z,Flicker
	ret
;@data
Dark:
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
	db 0C3h,0C3h,0C3h,0C3h,0C3h,0C3h,0C3h,0C3h,0C3h,0C3h,0C3h,0C3h
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
Light:
	db 0FFh,00h,0FFh,00h,0FFh,00h,0FFh,00h,0FFh,00h,0FFh,00h
	db 81h,81h,81h,81h,81h,81h,81h,81h,81h,81h,81h,81h
	db 0FFh,00h,0FFh,00h,0FFh,00h,0FFh,00h,0FFh,00h,0FFh,00h
