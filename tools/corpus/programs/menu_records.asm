; A settings screen: each menu entry is a record of the address of its
; label, the key that picks it and the routine that runs it. The routines
; follow the table.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Redraw:
	bcall(_ClrLCDFull)
	ld hl,0
	ld (curRow),hl
	ld hl,Entries
	ld b,EntryCount
DrawEntry:
	push bc
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	inc hl
	inc hl
	inc hl
	push hl
	ex de,hl
	bcall(_PutS)
	bcall(_NewLine)
	pop hl
	pop bc
	djnz DrawEntry
GetChoice:
	bcall(_GetKey)
	cp kClear
	ret z
	ld c,a
	ld hl,Entries+2
	ld b,EntryCount
FindEntry:
	ld a,(hl)
	cp c
	jr z,RunEntry
	ld de,5
	add hl,de
	djnz FindEntry
	jr GetChoice
RunEntry:
	inc hl
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	ld de,Redraw
	push de
	jp (hl)
;@data
Entries:
	dw LabelSpeed
	db k1
	dw SetSpeed
	dw LabelSound
	db k2
	dw SetSound
	dw LabelReset
	db k3
	dw ResetAll
EntryCount	equ 3
LabelSpeed:	db "1:Speed",0
LabelSound:	db "2:Sound",0
LabelReset:	db "3:Reset",0
;@code
SetSpeed:
	ld a,(Speed)
	inc a
	and 3
	ld (Speed),a
	ret
SetSound:
	ld a,(Sound)
	xor 1
	ld (Sound),a
	ret
ResetAll:
	xor a
	ld (Speed),a
	ld (Sound),a
	ld hl,MsgDone
	bcall(_PutS)
	bcall(_GetKey)
	ret
;@data
MsgDone:	db "Settings reset",0
Speed:	db 1
Sound:	db 1
