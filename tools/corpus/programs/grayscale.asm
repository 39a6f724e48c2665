; Grayscale through an interrupt: the handler stays in the program and is
; reached through a jp written at 8A8Ah, where every vector of the table at
; 8B00h points; two buffers are flipped to the screen in turn.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	di
	ld hl,8B00h
	ld (hl),8Ah
	ld de,8B01h
	ld bc,256
	ldir
	ld a,0C3h
	ld (8A8Ah),a
	ld hl,GrayInt
	ld (8A8Bh),hl
	ld a,8Bh
	ld i,a
	im 2
	ei
	ld hl,Picture
	call Unpack
Wait:
	bcall(_GetCSC)
	cp skClear
	jr nz,Wait
	di
	im 1
	ei
	ret

; Unpacks runs of (count, byte) pairs at hl into both buffers, light then dark
Unpack:
	ld de,LightBuffer
UnpackRun:
	ld a,(hl)
	or a
	ret z
	ld b,a
	inc hl
	ld a,(hl)
	inc hl
UnpackByte:
	ld (de),a
	inc de
	djnz UnpackByte
	jr UnpackRun

GrayInt:
	push af
	push hl
	push de
	push bc
	ld a,(Phase)
	xor 1
	ld (Phase),a
	ld hl,LightBuffer
	jr z,ShowIt
	ld hl,DarkBuffer
ShowIt:
	call CopyToLcd
	pop bc
	pop de
	pop hl
	pop af
	jp 0038h

; hl = 768 bytes: writes them to the display driver, row by row
CopyToLcd:
	ld a,80h
	out (10h),a
	ld c,20h
CopyColumn:
	ld a,c
	out (10h),a
	push hl
	ld b,64
CopyByte:
	ld a,(hl)
	out (11h),a
	ld de,12
	add hl,de
	djnz CopyByte
	pop hl
	inc hl
	inc c
	ld a,c
	cp 2Ch
	jr nz,CopyColumn
	ret
;@data
Phase:	db 0
Picture:
	db 24,0FFh,24,81h,48,0A5h,96,99h,24,0C3h,120,0E7h,72,0FFh
	db 12,18h,12,24h,12,42h,12,81h,120,00h,200,55h,24,0AAh
	db 0
LightBuffer:	ds 768
DarkBuffer:	ds 768,0FFh
