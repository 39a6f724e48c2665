; Plays a tune on the link port: notes as (length, pitch) pairs, effects
; looked up in a table of routine addresses that sits before the routines and
; are called through a helper ending in jp (hl).
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	di
	ld hl,Tune
Next:
	ld a,(hl)
	or a
	jr z,Done
	ld b,a
	inc hl
	ld c,(hl)
	inc hl
	push hl
	call Tone
	ld a,(Effect)
	inc a
	and 3
	ld (Effect),a
	add a,a
	ld e,a
	ld d,0
	ld hl,Effects
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	call CallHL
	pop hl
	jr Next
Done:
	ei
	ret
CallHL:
	jp (hl)
;@data
Effects:	dw NoEffect,Pause,Flash,Pause
Effect:	db 0
;@code
NoEffect:
	ret
Pause:
	ld b,0
PauseLoop:
	djnz PauseLoop
	ret
Flash:
	ld a,0C0h
	out (0),a
	ld b,20
FlashLoop:
	djnz FlashLoop
	xor a
	out (0),a
	ret

; b = length, c = pitch: toggles the link port's lines
Tone:
	push bc
	ld a,3
	out (0),a
	ld b,c
ToneHigh:
	djnz ToneHigh
	xor a
	out (0),a
	ld b,c
ToneLow:
	djnz ToneLow
	pop bc
	djnz Tone
	ret
;@data
Tune:	db 40,120, 40,100, 40,90, 80,80, 40,90, 40,100, 120,120, 0
