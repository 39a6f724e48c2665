; Critters for Ion (run under MirageOS or Doors CS, whose include puts
; ionPutSprite at 4089h): each critter is a record of its name, its
; speed and the routine that draws it; the routines are reached only
; through the records, and the bug's sprite follows them.
	include "calc.inc"
ionPutSprite	equ 4089h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Critters",0
;@code
Start:
	ld ix,Critters
Next:
	ld l,(ix+0)
	ld h,(ix+1)
	ld a,h
	or l
	ret z
	bcall(_HomeUp)
	bcall(_PutS)
	ld l,(ix+3)
	ld h,(ix+4)
	ld de,Back
	push de
	jp (hl)
Back:
	bcall(_GrBufCpy)
	bcall(_GetKey)
	ld de,5
	add ix,de
	jr Next
;@data
Critters:
	dw BugName
	db 2
	dw DrawBug
	dw 0
BugName:	db "Bug",0
;@code
DrawBug:
	push ix
	ld ix,Bug
	ld b,5
	ld a,44
	ld l,30
	call ionPutSprite
	pop ix
	ret
;@data
Bug:
	db %00100100
	db %00111100
	db %00011000
	db %11111111
	db %00111100
