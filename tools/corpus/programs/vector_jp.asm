; A clock that counts seconds in an interrupt: the vector table at 9900h
; points every entry at 9A9Ah, where the program writes a jp to its handler
; opcode and address by hand. The handler chains to the OS with rst 38h.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	di
	ld hl,9900h
	ld de,9901h
	ld bc,256
	ld (hl),9Ah
	ldir
	ld hl,9A9Ah
	ld de,Tick
	ld (hl),0C3h
	inc hl
	ld (hl),e
	inc hl
	ld (hl),d
	ld a,99h
	ld i,a
	im 2
	ei
	bcall(_ClrLCDFull)
ShowLoop:
	ld hl,0
	ld (curRow),hl
	ld hl,(Seconds)
	bcall(_DispHL)
	halt
	bcall(_GetCSC)
	cp skClear
	jr nz,ShowLoop
	di
	im 1
	ei
	ret

Tick:
	ex af,af'
	exx
	ld hl,Ticks
	dec (hl)
	jr nz,TickDone
	ld (hl),108
	ld hl,(Seconds)
	inc hl
	ld (Seconds),hl
TickDone:
	exx
	ex af,af'
	rst 38h
	ret
;@data
Ticks:	db 108
Seconds:	dw 0
