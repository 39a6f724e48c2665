; A tiny stack interpreter: each built-in word is a record of a link to the
; next record, a flags byte, the name with its length in front, and the
; address of the routine that runs it, the routine after its record as in
; a Forth. The routines are reached only through those addresses, which the
; interpreter reads out of the record it found.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld ix,DataStack
	ld hl,Program
RunNext:
	ld a,(hl)
	or a
	jr z,Done
	push hl
	call FindWord
	pop hl
	jr c,Unknown
	push hl
	call Execute
	pop hl
SkipName:
	ld a,(hl)
	inc hl
	cp ' '
	jr z,RunNext
	or a
	jr nz,SkipName
	dec hl
	jr RunNext
Unknown:
	ld hl,MsgUnknown
	bcall(_PutS)
Done:
	bcall(_GetKey)
	ret

; de = the record of the word at hl, carry when there is none
FindWord:
	ex de,hl
	ld hl,Dictionary
FindLoop:
	push hl
	push de
	inc hl
	inc hl
	inc hl
	ld b,(hl)
	inc hl
CompareName:
	ld a,(de)
	cp (hl)
	jr nz,NotThis
	inc hl
	inc de
	djnz CompareName
	ld a,(de)
	cp ' '+1
	jr nc,NotThis
	pop de
	pop de
	ex de,hl
	or a
	ret
NotThis:
	pop de
	pop hl
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	or h
	jr nz,FindLoop
	scf
	ret

; runs the word whose record is at de: the flags say whether it is allowed
Execute:
	ex de,hl
	inc hl
	inc hl
	bit 0,(hl)
	ret nz
	inc hl
	ld a,(hl)
	inc hl
	add a,l
	ld l,a
	jr nc,NoCarry
	inc h
NoCarry:
	ld e,(hl)
	inc hl
	ld d,(hl)
	ex de,hl
	jp (hl)

; a word on the data stack (ix its top) into hl
PopHL:
	dec ix
	dec ix
	ld l,(ix+0)
	ld h,(ix+1)
	ret
;@data
MsgUnknown:
	db "Unknown word",0
Program:
	db "TEN ONE + DUP . TEN SWAP - . CR",0
Dictionary:
;@data
RecDup:	dw RecDrop
	db 0
	db 3,"DUP"
	dw WordDup
;@code
WordDup:
	ld l,(ix-2)
	ld h,(ix-1)
PushHL:
	ld (ix+0),l
	ld (ix+1),h
	inc ix
	inc ix
	ret
;@data
RecDrop:	dw RecAdd
	db 0
	db 4,"DROP"
	dw WordDrop
;@code
WordDrop:
	dec ix
	dec ix
	ret
;@data
RecAdd:	dw RecSub
	db 0
	db 1,"+"
	dw WordAdd
;@code
WordAdd:
	call PopHL
	ex de,hl
	call PopHL
	add hl,de
	jp PushHL
;@data
RecSub:	dw RecSwap
	db 0
	db 1,"-"
	dw WordSub
;@code
WordSub:
	call PopHL
	ex de,hl
	call PopHL
	or a
	sbc hl,de
	jp PushHL
;@data
RecSwap:	dw RecDot
	db 0
	db 4,"SWAP"
	dw WordSwap
;@code
WordSwap:
	call PopHL
	ex de,hl
	call PopHL
	push hl
	ex de,hl
	call PushHL
	pop hl
	jp PushHL
;@data
RecDot:	dw RecCr
	db 0
	db 1,"."
	dw WordDot
;@code
WordDot:
	call PopHL
	bcall(_DispHL)
	bcall(_NewLine)
	ret
;@data
RecCr:	dw RecOne
	db 0
	db 2,"CR"
	dw WordCr
;@code
WordCr:
	bcall(_NewLine)
	ret
;@data
RecOne:	dw RecTen
	db 0
	db 3,"ONE"
	dw WordOne
;@code
WordOne:
	ld hl,1
	jp PushHL
;@data
RecTen:	dw 0
	db 0
	db 3,"TEN"
	dw WordTen
;@code
WordTen:
	ld hl,10
	jp PushHL
;@data
DataStack:
	ds 32,0
