; A nostub demo that copies its screen routine to saveSScreen and calls it
; there: the routine writes the graph buffer to the LCD through ports 10h
; and 11h, column by column.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Start:
	ld hl,CopyRoutine
	ld de,saveSScreen
	ld bc,CopyEnd-CopyRoutine
	ldir
	ld hl,plotSScreen
	ld b,0
Fill:
	ld (hl),b
	inc hl
	djnz Fill
	di
	call saveSScreen
	ei
	bcall(_GetKey)
	bcall(_ClrLCDFull)
	ret
CopyRoutine:
	ld a,80h
	out (10h),a
	ld hl,plotSScreen-12-(-(12*64)+1)
	ld a,20h
	ld c,a
	inc hl
	dec hl
CopyColumn:
	ld de,-(12*64)+1
	out (10h),a
	add hl,de
	ld de,10
CopyWait:
	add hl,de
	inc hl
	inc hl
	inc de
	ld a,(hl)
	out (11h),a
	dec de
	djnz CopyWait
	ld a,c
	inc c
	cp 2Ch
	jr nz,CopyColumn
	ret
CopyEnd:
;@data
	db "v1.1",0
