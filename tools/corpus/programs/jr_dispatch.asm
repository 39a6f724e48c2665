; A calculator of four operations picked by a self-modifying jr into a table
; of jr instructions; operands and results kept in the program.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld b,4
	xor a
Each:
	push bc
	push af
	call Operate
	bcall(_DispHL)
	bcall(_NewLine)
	pop af
	pop bc
	inc a
	djnz Each
	bcall(_GetKey)
	ret

; a = operation 0-3 on Left and Right: hl = the result
Operate:
	add a,a
	ld (Dispatch+1),a
	ld hl,(Left)
	ld de,(Right)
Dispatch:
	jr $+2
	jr DoAdd
	jr DoSub
	jr DoAnd
	jr DoXor
DoAdd:
	add hl,de
	ret
DoSub:
	or a
	sbc hl,de
	ret
DoAnd:
	ld a,h
	and d
	ld h,a
	ld a,l
	and e
	ld l,a
	ret
DoXor:
	ld a,h
	xor d
	ld h,a
	ld a,l
	xor e
	ld l,a
	ret
;@data
Left:	dw 1234
Right:	dw 567
