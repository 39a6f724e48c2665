; A Doors CS program with an im 2 interrupt: the handler, copied into RAM at
; 8A8Ah with a vector table at 8B00h, counts ticks while the main loop shows them.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	xor d
	ret
	jr Start
;@data
	dw Description
	db 07h,00h
	dw Icon
	dw 0
;@code
Start:
	di
	ld hl,8B00h
	ld de,8B01h
	ld bc,256
	ld (hl),8Ah
	ldir
	ld hl,Handler
	ld de,8A8Ah
	ld bc,HandlerEnd-Handler
	ldir
	ld a,8Bh
	ld i,a
	im 2
	ei
	bcall(_ClrLCDFull)
Show:
	ld hl,0
	ld (curRow),hl
	ld hl,(8A80h)
	bcall(_DispHL)
	ld hl,TicksText
	bcall(_PutS)
	bcall(_GetCSC)
	cp skClear
	jr nz,Show
	di
	im 1
	ei
	ret
Handler:
	ex af,af'
	exx
	ld hl,(8A80h)
	inc hl
	ld (8A80h),hl
	in a,(4)
	bit 3,a
	jr nz,NotOn
	xor a
	out (3),a
NotOn:
	ld a,0Bh
	out (3),a
	ex af,af'
	exx
	jp 0038h
HandlerEnd:
;@data
Description:	db "Tick Clock",0
Icon:
	db 00h,00h,07h,0E0h,18h,18h,20h,04h,41h,02h,41h,02h,81h,01h,81h,01h
	db 81h,0F1h,80h,01h,80h,01h,40h,02h,40h,02h,20h,04h,18h,18h,07h,0E0h
TicksText:	db " ticks",0
