; A stopwatch for MirageOS: an im 2 table is built at 9A00h, the handler is
; copied to 9A9Ah (where every entry of the table points) and counts ticks;
; the main loop shows the seconds until CLEAR.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
;@data
	db 1
	db 00000000b,00000000b
	db 00011111b,11000000b
	db 00100000b,00100000b
	db 01000010b,00010000b
	db 01000010b,00010000b
	db 01000010b,00010000b
	db 01000011b,11010000b
	db 01000000b,00010000b
	db 01000000b,00010000b
	db 00100000b,00100000b
	db 00011111b,11000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db "Stopwatch",0
;@code
Start:
	di
	ld hl,9A00h
	ld de,9A01h
	ld bc,256
	ld (hl),9Ah
	ldir
	ld hl,Handler
	ld de,9A9Ah
	ld bc,HandlerEnd-Handler
	ldir
	xor a
	ld (9A90h),a
	ld (9A91h),a
	ld a,9Ah
	ld i,a
	im 2
	ei
Tick:
	bcall(_HomeUp)
	ld hl,(9A90h)
	ld a,l
	cp 140
	jr c,SameSecond
	ld hl,0
	ld (9A90h),hl
	ld hl,Seconds
	inc (hl)
SameSecond:
	ld a,(Seconds)
	ld l,a
	ld h,0
	bcall(_DispHL)
	bcall(_GetCSC)
	cp 0Fh
	jr nz,Tick
	di
	im 1
	ei
	ret
Handler:
	push hl
	ld hl,(9A90h)
	inc hl
	ld (9A90h),hl
	pop hl
	jp 0038h
HandlerEnd:
;@data
Seconds:	db 0
