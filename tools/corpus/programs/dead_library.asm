; A program that includes a whole math library but calls only part of it:
; the routines nothing calls are still code as their author wrote them.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,1234
	ld de,56
	call Divide
	bcall(_DispHL)
	bcall(_NewLine)
	ld a,l
	call Square
	bcall(_DispHL)
	bcall(_GetKey)
	ret

; hl = hl / de, de = remainder
Divide:
	ld a,h
	ld c,l
	ld hl,0
	ld b,16
DivLoop:
	sla c
	rla
	adc hl,hl
	sbc hl,de
	jr nc,DivFits
	add hl,de
	dec c
DivFits:
	inc c
	djnz DivLoop
	ex de,hl
	ld h,a
	ld l,c
	ret

; hl = a * a
Square:
	ld e,a
	ld d,0
	ld h,d
	ld l,d
	ld b,8
SqLoop:
	add hl,hl
	rla
	jr nc,SqSkip
	add hl,de
SqSkip:
	djnz SqLoop
	ret

; hl = hl * de (never called)
Multiply:
	ld b,h
	ld c,l
	ld hl,0
	ld a,16
MultLoop:
	add hl,hl
	rl e
	rl d
	jr nc,MultSkip
	add hl,bc
MultSkip:
	dec a
	jr nz,MultLoop
	ret

; a = a random number below b (never called)
RandomBelow:
	push bc
	ld hl,(Seed)
	ld a,r
	ld d,a
	ld e,(hl)
	add hl,de
	add a,l
	xor h
	ld (Seed),hl
	pop bc
	ld h,0
	ld l,a
	ld c,b
	ld b,8
RandLoop:
	add hl,hl
	ld a,h
	cp c
	jr c,RandSkip
	sub c
	ld h,a
RandSkip:
	djnz RandLoop
	ld a,h
	ret

; the absolute value of hl (never called)
AbsHL:
	bit 7,h
	ret z
NegHL:
	xor a
	sub l
	ld l,a
	sbc a,a
	sub h
	ld h,a
	ret

; compare hl with de, signed (never called)
CpHLDESigned:
	ld a,h
	xor d
	jp m,CpDiffer
	sbc hl,de
	add hl,de
	ret
CpDiffer:
	bit 7,d
	jr z,CpLess
	or 1
	ret
CpLess:
	scf
	ret

; print the string at hl in the small font at (penCol),(penRow) (never called)
SmallText:
	ld (penCol),de
	bcall(_VPutS)
	ret
;@data
Seed:	dw 4C2Fh
