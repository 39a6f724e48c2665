; A MirageOS line-drawing toy: a full-width banner copied by ldir, the old
; drawing routine left after it, a jump table of tools and an interrupt
; handler installed by writing a jp into the vector at 8A8Ah.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
;@data
	db 1
	db 0,0,1Fh,0F0h,10h,10h,10h,10h,10h,10h,10h,10h,10h,10h,10h,10h
	db 10h,10h,10h,10h,10h,10h,10h,10h,10h,10h,1Fh,0F0h,0,0
	db "Line toy",0
;@code
	ld hl,Banner
	ld de,plotSScreen
	ld bc,48
	ldir
	di
	ld hl,8A8Ah
	ld (hl),0C3h
	inc hl
	ld de,Blink
	ld (hl),e
	inc hl
	ld (hl),d
	ld a,8Bh
	ld i,a
	im 2
	ei
MainLoop:
	bcall(_GrBufCpy)
	bcall(_GetCSC)
	cp skClear
	jr z,Quit
	sub sk2nd
	jr c,MainLoop
	cp 3
	jr nc,MainLoop
	ld l,a
	add a,a
	add a,l
	ld l,a
	ld h,0
	ld de,Tools
	add hl,de
	ld de,MainLoop
	push de
	jp (hl)
Quit:
	di
	im 1
	ei
	ret
Tools:
	jp ToolClear
	jp ToolInvert
	jp ToolBorder
ToolClear:
	bcall(_GrBufClr)
	ret
ToolInvert:
	ld hl,plotSScreen
	ld bc,768
InvertLoop:
	ld a,(hl)
	cpl
	ld (hl),a
	inc hl
	dec bc
	ld a,b
	or c
	jr nz,InvertLoop
	ret
ToolBorder:
	ld hl,plotSScreen
	ld b,12
BorderLoop:
	ld (hl),0FFh
	inc hl
	djnz BorderLoop
	ret
Blink:
	push af
	ld a,(BlinkCount)
	inc a
	ld (BlinkCount),a
	pop af
	jp 0038h
;@data
Banner:
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
	db 80h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,01h
	db 80h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,01h
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
;@code
OldDraw:
	ld hl,plotSScreen
	ld de,plotSScreen+1
	ld bc,767
	ld (hl),0
	ldir
	bcall(_GrBufCpy)
	ret
;@data
BlinkCount:	db 0
