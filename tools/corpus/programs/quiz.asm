; A multiple-choice quiz: each question is a record of the question's text,
; the right answer's key and the routine that shows the explanation. Text
; is printed through a routine that takes it from after the call.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ld ix,Questions
	xor a
	ld (Score),a
NextQuestion:
	ld l,(ix+0)
	ld h,(ix+1)
	ld a,h
	or l
	jr z,Finished
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	bcall(_PutS)
	bcall(_GetKey)
	cp (ix+2)
	jr nz,Wrong
	ld hl,Score
	inc (hl)
	call Print
;@data
	db "Right!",0
;@code
	jr Explain
Wrong:
	call Print
;@data
	db "No.",0
;@code
Explain:
	bcall(_NewLine)
	ld l,(ix+3)
	ld h,(ix+4)
	ld de,Continue
	push de
	jp (hl)
Continue:
	bcall(_GetKey)
	ld de,5
	add ix,de
	jr NextQuestion
Finished:
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	call Print
;@data
	db "Score: ",0
;@code
	ld a,(Score)
	ld l,a
	ld h,0
	bcall(_DispHL)
	bcall(_GetKey)
	ret

; prints the text after the call, returns after its 0
Print:
	ex (sp),hl
	bcall(_PutS)
	ex (sp),hl
	ret
;@data
Questions:
	dw Q1
	db k2
	dw Why1
	dw Q2
	db k1
	dw Why2
	dw 0
Q1:	db "2+2=? 1:3 2:4",0
Q2:	db "Z80 bits? 1:8 2:16",0
;@code
Why1:
	ld hl,Text1
	bcall(_PutS)
	ret
Why2:
	ld hl,Text2
	bcall(_PutS)
	ret
;@data
Text1:	db "Count them.",0
Text2:	db "Eight data bits.",0
Score:	db 0
