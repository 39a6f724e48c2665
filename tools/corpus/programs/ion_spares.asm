; An Ion clock face assembled with Ion's own include: the face is drawn and
; copied with ionFastCopy (96CDh); two spare routines from the author's
; library, a sprite drawer and a screen clear that also call Ion's vectors,
; are left in, called by nothing.
	include "calc.inc"
ionPutSprite	equ 96C4h
ionFastCopy	equ 96CDh
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Clock Face",0
;@code
Start:
	bcall(_GrBufClr)
	ld hl,plotSScreen+12*30+4
	ld b,4
Rim:
	ld (hl),0FFh
	inc hl
	djnz Rim
	call ionFastCopy
	bcall(_GetKey)
	ret
SpareSprite:
	ld b,8
	ld a,40
	ld l,20
	call ionPutSprite
	jp ionFastCopy
SpareClear:
	bcall(_GrBufClr)
	call ionFastCopy
	ret
;@data
	db 1
