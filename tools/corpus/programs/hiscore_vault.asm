; A nostub high-score keeper: the scores live in an appvar, made the first
; time with _CreateAppVar; a new name is typed with _GetKey, each key
; turned into its letter through a table of key codes and letters.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
Start:
	ld hl,VarName
	rst rMOV9TOOP1
	bcall(_ChkFindSym)
	jr nc,Found
	ld hl,ScoresEnd-Scores
	bcall(_CreateAppVar)
	inc de
	inc de
	push de
	ld hl,Scores
	ld bc,ScoresEnd-Scores
	ldir
	pop de
Found:
	ld (VarData),de
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	ld hl,AskName
	bcall(_PutS)
	ld hl,NameBuffer
	ld b,0
TypeKey:
	push hl
	push bc
	bcall(_GetKey)
	pop bc
	pop hl
	cp kEnter
	jr z,Typed
	ld de,KeyLetters
FindKey:
	ld c,a
	ld a,(de)
	or a
	jr z,NotLetter
	cp c
	inc de
	ld a,(de)
	inc de
	jr z,IsLetter
	ld a,c
	jr FindKey
IsLetter:
	ld (hl),a
	inc hl
	inc b
	bcall(_PutC)
	ld a,b
	cp 8
	jr c,TypeKey
	jr Typed
NotLetter:
	ld a,c
	jr TypeKey
Typed:
	ld (hl),0
	ld de,(VarData)
	ld hl,NameBuffer
	ld bc,8
	ldir
	bcall(_NewLine)
	ld hl,SavedText
	bcall(_PutS)
	ret
;@data
VarName:	db 15h,"HISCORE",0
AskName:	db "Name:",0
SavedText:	db "Saved!",0
KeyLetters:
	db 9Ah,'A',9Bh,'B',9Ch,'C',9Dh,'D',9Eh,'E',9Fh,'F'
	db 0A0h,'G',0A1h,'H',0A2h,'I',0A3h,'J',0A4h,'K',0A5h,'L'
	db 0
Scores:
	db "NOBODY",0,0
	dw 0
ScoresEnd:
VarData:	dw 0
NameBuffer:	db 0,0,0,0,0,0,0,0,0
