; A garden toy for Ion: plants are records of a pointer to the plant's
; name, its growth and the routine that draws it; the seed sprite is drawn
; with ionPutSprite, a title picture is copied into the graph buffer, and
; a one-second tick is installed by writing a jp into the vector at 8A8Ah.
	include "calc.inc"
ionPutSprite	equ 4089h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Start
;@data
	db "Garden",0
;@code
Start:
	ld hl,TitlePic
	ld de,plotSScreen
	ld bc,60
	ldir
	bcall(_GrBufCpy)
	di
	ld hl,8A8Ah
	ld (hl),0C3h
	inc hl
	ld de,OnTick
	ld (hl),e
	inc hl
	ld (hl),d
	ld a,8Bh
	ld i,a
	im 2
	ei
	ld ix,Plants
Grow:
	ld l,(ix+0)
	ld h,(ix+1)
	ld a,h
	or l
	jr z,Done
	bcall(_PutS)
	bcall(_NewLine)
	ld l,(ix+3)
	ld h,(ix+4)
	ld de,Next
	push de
	jp (hl)
Next:
	ld de,5
	add ix,de
	jr Grow
Done:
	bcall(_GetKey)
	di
	im 1
	ei
	ret

OnTick:
	push af
	ld a,(Seconds)
	inc a
	ld (Seconds),a
	pop af
	jp 0038h
;@data
Plants:
	dw NameRose
	db 3
	dw DrawRose
	dw NameFern
	db 5
	dw DrawFern
	dw 0
NameRose:	db "Rose",0
NameFern:	db "Fern!",0
;@code
DrawRose:
	ld ix,Seed
	ld b,8
	ld a,10
	ld l,20
	call ionPutSprite
	ret
DrawFern:
	ld ix,Seed
	ld b,8
	ld a,30
	ld l,20
	call ionPutSprite
	bcall(_GrBufCpy)
	ret
;@data
Seed:
	db %00011000
	db %00111100
	db %01111110
	db %11111111
	db %11111111
	db %01111110
	db %00111100
	db %00011000
TitlePic:
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
	db 80h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,01h
	db 80h,00h,3Ch,00h,00h,00h,00h,00h,00h,3Ch,00h,01h
	db 80h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,01h
	db 0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh,0FFh
Seconds:	db 0
