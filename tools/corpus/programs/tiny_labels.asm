; A nostub race board drawn with the small font: short labels ("Hi",
; "P1", "OK") printed with _VPutS, and the cars' starting speeds, all 100,
; copied to the race's buffer by their length and added up.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Start:
	bcall(_ClrLCDFull)
	ld hl,0
	ld (penCol),hl
	ld hl,Hi
	bcall(_VPutS)
	ld hl,6*256
	ld (penCol),hl
	ld hl,P1
	bcall(_VPutS)
	ld hl,12*256
	ld (penCol),hl
	ld hl,Ok
	bcall(_VPutS)
	ld hl,Speeds
	ld de,statVars
	ld bc,SpeedsEnd-Speeds
	ldir
	ld hl,Speeds
	ld b,SpeedsEnd-Speeds
	xor a
AddSpeed:
	add a,(hl)
	inc hl
	djnz AddSpeed
	ld l,a
	ld h,0
	bcall(_DispHL)
	bcall(_GetKey)
	ret
;@data
Hi:	db "Hi",0
P1:	db "P1",0
Ok:	db "OK",0
Speeds:
	db 100,100,100,100,100,100,100,100
SpeedsEnd:
