; A nostub help viewer: each page is a pair of words, its title and the
; routine that draws it; the viewer walks the pairs, shows the title, waits
; for a key and calls the page through a one-instruction helper.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ld ix,Pages
Page:
	ld l,(ix+0)
	ld h,(ix+1)
	ld a,h
	or l
	ret z
	bcall(_ClrLCDFull)
	bcall(_HomeUp)
	bcall(_PutS)
	bcall(_GetKey)
	ld l,(ix+2)
	ld h,(ix+3)
	call CallHL
	bcall(_GetKey)
	ld de,4
	add ix,de
	jr Page
CallHL:
	jp (hl)
;@data
Pages:
	dw KeysTitle,KeysPage
	dw ScoreTitle,ScorePage
	dw 0
KeysTitle:	db "Keys",0
ScoreTitle:	db "Scoring",0
;@code
KeysPage:
	bcall(_NewLine)
	ld hl,KeysText
	bcall(_PutS)
	ret
ScorePage:
	bcall(_NewLine)
	ld hl,ScoreText
	bcall(_PutS)
	ret
;@data
KeysText:	db "Arrows move",0
ScoreText:	db "10 a gem",0
