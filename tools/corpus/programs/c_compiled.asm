; Code as a C compiler writes it: every function keeps a frame in ix, calls
; helpers of the runtime for 16-bit work, and the data segment follows.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
_main:
	push ix
	ld ix,0
	add ix,sp
	ld hl,-6
	add hl,sp
	ld sp,hl
	bcall(_ClrLCDFull)
	ld (ix-2),0
	ld (ix-1),0
l_main_00101:
	ld a,(ix-2)
	sub 10
	ld a,(ix-1)
	sbc a,0
	jp p,l_main_00104
	ld l,(ix-2)
	ld h,(ix-1)
	push hl
	push hl
	call __mulint
	pop af
	pop af
	ld (ix-4),l
	ld (ix-3),h
	ld l,(ix-4)
	ld h,(ix-3)
	push hl
	call _print_number
	pop af
	inc (ix-2)
	jr nz,l_main_00101
	inc (ix-1)
	jr l_main_00101
l_main_00104:
	ld hl,__str_0
	push hl
	call _puts
	pop af
	bcall(_GetKey)
	ld sp,ix
	pop ix
	ret

_print_number:
	push ix
	ld ix,0
	add ix,sp
	ld l,(ix+4)
	ld h,(ix+5)
	bcall(_DispHL)
	bcall(_NewLine)
	pop ix
	ret

_puts:
	push ix
	ld ix,0
	add ix,sp
	ld l,(ix+4)
	ld h,(ix+5)
	bcall(_PutS)
	pop ix
	ret

; hl = the two ints on the stack multiplied
__mulint:
	pop bc
	pop hl
	pop de
	push de
	push hl
	push bc
	ld b,h
	ld c,l
	ld hl,0
	ld a,16
__mulint_loop:
	add hl,hl
	sla e
	rl d
	jr nc,__mulint_skip
	add hl,bc
__mulint_skip:
	dec a
	jr nz,__mulint_loop
	ret

; hl = hl / de, unsigned (in the runtime, not used by this program)
__divuint:
	ld a,h
	ld c,l
	ld hl,0
	ld b,16
__divuint_loop:
	rl c
	rla
	adc hl,hl
	sbc hl,de
	jr nc,__divuint_fits
	add hl,de
__divuint_fits:
	ccf
	djnz __divuint_loop
	rl c
	rla
	ld h,a
	ld l,c
	ret
;@data
__str_0:	db "squares done",0
__heap:	ds 128,0
