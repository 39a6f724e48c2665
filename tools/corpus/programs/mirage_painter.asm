; A MirageOS doodle pad: the tools are records of a name, a key and the
; routine that applies the tool; the routines draw with MirageOS's library
; (isprite, ifastcopy, irandom), which the shell maps below 8000h, and are
; reached only through the records.
	include "calc.inc"
isprite		equ 4089h
irandom		equ 4086h
ifastcopy	equ 4092h
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
;@data
	db 1
	db 00000000b,00000000b
	db 00111111b,11111000b
	db 00100000b,00001000b
	db 00101100b,00001000b
	db 00101100b,00001000b
	db 00100011b,00001000b
	db 00100000b,11001000b
	db 00100000b,00101000b
	db 00100000b,00001000b
	db 00111111b,11111000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db 00000000b,00000000b
	db "Doodle Pad",0
;@code
Start:
	bcall(_GrBufClr)
	ld a,40
	ld (PenX),a
	ld a,28
	ld (PenY),a
MainLoop:
	bcall(_GetCSC)
	or a
	jr z,MainLoop
	cp 0Fh
	ret z
	ld c,a
	ld hl,Tools
FindTool:
	ld a,(hl)
	or a
	jr z,MainLoop
	inc hl
	inc hl
	ld a,(hl)
	cp c
	jr z,UseTool
	inc hl
	inc hl
	inc hl
	jr FindTool
UseTool:
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	ex de,hl
	ld de,Drawn
	push de
	jp (hl)
Drawn:
	call ifastcopy
	jr MainLoop
;@data
Tools:
	dw NameDot
	db 36h
	dw ToolDot
	dw NameSpray
	db 2Eh
	dw ToolSpray
	dw NameWipe
	db 0Fh+10h
	dw ToolWipe
	db 0
NameDot:	db "Dot",0
NameSpray:	db "Spray",0
NameWipe:	db "Wipe",0
;@code
ToolDot:
	ld a,(PenX)
	ld l,a
	ld a,(PenY)
	ld ix,Brush
	ld b,4
	call isprite
	ret
ToolSpray:
	ld b,6
SprayDot:
	push bc
	ld b,8
	call irandom
	ld hl,PenX
	add a,(hl)
	ld l,a
	ld a,(PenY)
	ld ix,Speck
	ld b,1
	call isprite
	pop bc
	djnz SprayDot
	ret
ToolWipe:
	bcall(_GrBufClr)
	ld a,40
	ld (PenX),a
	ret
;@data
Brush:
	db %01100000
	db %11110000
	db %11110000
	db %01100000
Speck:
	db %10000000
PenX:	db 0
PenY:	db 0
