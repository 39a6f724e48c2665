; Draws straight to the display driver through its ports, with a delay
; routine between writes; a small bitmap font of 3x5 digits packed two rows
; to a byte; a lookup table of powers of two for setting pixels.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	di
	ld a,5
	call LcdCommand
	ld b,10
	ld c,0
DigitLoop:
	push bc
	ld a,c
	call DrawDigit
	pop bc
	inc c
	djnz DigitLoop
	ei
	bcall(_GetKey)
	ret

; a = a command for the driver, after it is ready
LcdCommand:
	push af
	call LcdWait
	pop af
	out (10h),a
	ret

LcdWait:
	in a,(10h)
	rla
	jr c,LcdWait
	ret

; a = digit 0-9: its three bytes of font to the driver's data port
DrawDigit:
	ld l,a
	ld h,0
	ld d,h
	ld e,l
	add hl,hl
	add hl,de
	ld de,Font
	add hl,de
	ld b,3
FontByte:
	call LcdWait
	ld a,(hl)
	out (11h),a
	inc hl
	djnz FontByte
	ret

; a = bit number: a = that bit alone
BitMask:
	ld hl,Powers
	ld e,a
	ld d,0
	add hl,de
	ld a,(hl)
	ret
;@data
Font:
	db 0EAh,0AEh,00h, 4Ch,44h,0E0h, 0E2h,0E8h,0E0h, 0E2h,62h,0E0h, 0AAh,0E2h,20h
	db 0E8h,0E2h,0E0h, 0E8h,0EAh,0E0h, 0E2h,22h,20h, 0EAh,0EAh,0E0h, 0EAh,0E2h,0E0h
Powers:	db 1,2,4,8,16,32,64,128
