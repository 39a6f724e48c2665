; A stopwatch for Ion: a full-screen frame is copied to the graph buffer, an
; interrupt counts ticks, installed through a jp the program writes at
; 8A8Ah. The keypad routine of an earlier version is still after the frame.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Stopwatch",0
;@code
Start:
	ld hl,Frame
	ld de,plotSScreen
	ld bc,96
	ldir
	bcall(_GrBufCpy)
	di
	ld hl,8B00h
	ld de,8B01h
	ld bc,256
	ld (hl),8Ah
	ldir
	ld a,0C3h
	ld (8A8Ah),a
	ld hl,CountTicks
	ld (8A8Bh),hl
	ld a,8Bh
	ld i,a
	im 2
	ei
Show:
	ld hl,3
	ld (curRow),hl
	ld hl,(Ticks)
	bcall(_DispHL)
	bcall(_GetCSC)
	cp skClear
	jr nz,Show
	di
	im 1
	ei
	ret

CountTicks:
	push hl
	ld hl,(Ticks)
	inc hl
	ld (Ticks),hl
	pop hl
	jp 0038h
;@data
Frame:
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
	rept 6
	db 80h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,01h
	endm
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
;@code
OldKeypad:
	ld a,0FEh
	out (1),a
	nop
	nop
	in a,(1)
	cpl
	and 0Fh
	ret
;@data
Ticks:	dw 0
