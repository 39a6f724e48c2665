; A menu whose strings follow the calls that print them: the printing
; routine swaps its return address into hl, hands it to the program's own
; character printer, and swaps the address after the string back.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	call PrintInline
;@data
	db "1:",0
;@code
	call PrintInline
;@data
	db "Play",0
;@code
	bcall(_NewLine)
	call PrintInline
;@data
	db "2:",0
;@code
	call PrintInline
;@data
	db "Help",0
;@code
	bcall(_NewLine)
	call PrintInline
;@data
	db "3:Quit",0
;@code
	bcall(_NewLine)
	call PrintInline
;@data
	db "> ",0
;@code
Keys:
	bcall(_GetKey)
	cp k1
	jr z,Play
	cp k2
	jr z,Help
	cp k3
	ret z
	cp kClear
	ret z
	jr Keys
Play:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	call PrintInline
;@data
	db "Go!",0
;@code
	bcall(_GetKey)
	ret
Help:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	call PrintInline
;@data
	db "Arrows move",0
;@code
	bcall(_NewLine)
	call PrintInline
;@data
	db "2nd: fire",0
;@code
	bcall(_GetKey)
	ret

; prints the text after the call and returns after its 0
PrintInline:
	ex (sp),hl
	push af
	call PrintString
	pop af
	ex (sp),hl
	ret

; prints the text at hl up to its 0, hl after it
PrintString:
	ld a,(hl)
	inc hl
	or a
	ret z
	bcall(_PutC)
	jr PrintString
