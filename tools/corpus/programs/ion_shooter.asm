; An Ion shooter: masked sprites, a sine table for the enemies' path, a
; high-score kept in the program, levels reached through a table of pointers,
; and a jump table of jp instructions for the enemy kinds.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ret
	jr nc,Begin
;@data
	db "Star Shooter",0
;@code
Begin:
	bcall(_RunIndicOff)
	bcall(_GrBufClr)
	xor a
	ld (Level),a
	ld (ShotY),a
	ld hl,0
	ld (Score),hl
	ld a,44
	ld (ShipX),a
NewLevel:
	ld a,(Level)
	cp LevelCount
	jp nc,Won
	add a,a
	ld e,a
	ld d,0
	ld hl,LevelTable
	add hl,de
	ld e,(hl)
	inc hl
	ld d,(hl)
	ld (LevelData),de
	ld b,8
	ld hl,Enemies
ResetEnemies:
	ld (hl),1
	inc hl
	djnz ResetEnemies
	xor a
	ld (Frame),a
Frame_:
	bcall(_GrBufClr)
	call DrawShip
	call MoveShot
	call DrawEnemies
	bcall(_GrBufCpy)
	ld hl,Frame
	inc (hl)
	bcall(_GetCSC)
	cp skClear
	jp z,Quit
	cp skLeft
	jr z,GoLeft
	cp skRight
	jr z,GoRight
	cp sk2nd
	jr z,Fire
	jr Frame_
GoLeft:
	ld a,(ShipX)
	or a
	jr z,Frame_
	dec a
	dec a
	ld (ShipX),a
	jr Frame_
GoRight:
	ld a,(ShipX)
	cp 88
	jr nc,Frame_
	inc a
	inc a
	ld (ShipX),a
	jr Frame_
Fire:
	ld a,(ShotY)
	or a
	jr nz,Frame_
	ld a,54
	ld (ShotY),a
	ld a,(ShipX)
	add a,3
	ld (ShotX),a
	jr Frame_

DrawShip:
	ld a,(ShipX)
	ld l,56
	ld ix,ShipSprite
	jp MaskedSprite

MoveShot:
	ld a,(ShotY)
	or a
	ret z
	sub 3
	jr nc,ShotOn
	xor a
ShotOn:
	ld (ShotY),a
	ld l,a
	ld a,(ShotX)
	ld ix,ShotSprite
	jp MaskedSprite

DrawEnemies:
	ld b,8
	ld hl,Enemies
	ld c,0
EnemyLoop:
	ld a,(hl)
	or a
	jr z,EnemyNext
	push bc
	push hl
	ld hl,EnemyKinds
	ld a,c
	and 3
	ld e,a
	add a,a
	add a,e
	ld e,a
	ld d,0
	add hl,de
	ld de,EnemyBack
	push de
	jp (hl)
EnemyBack:
	pop hl
	pop bc
EnemyNext:
	inc hl
	inc c
	djnz EnemyLoop
	ret

EnemyKinds:
	jp EnemyStraight
	jp EnemyWave
	jp EnemyWave
	jp EnemyStraight

EnemyStraight:
	ld a,c
	add a,a
	add a,a
	add a,a
	add a,a
	ld l,8
	ld ix,EnemySprite
	jp MaskedSprite
EnemyWave:
	ld a,(Frame)
	add a,c
	and 31
	ld e,a
	ld d,0
	ld hl,Sine
	add hl,de
	ld a,(hl)
	ld l,a
	ld a,c
	add a,a
	add a,a
	add a,a
	add a,a
	ld ix,EnemySprite
	jp MaskedSprite

; a = x, l = y, ix = mask (8 bytes) then sprite (8 bytes): draws at a byte
; column, masking first
MaskedSprite:
	ld h,0
	ld d,h
	ld e,l
	add hl,hl
	add hl,de
	add hl,hl
	add hl,hl
	srl a
	srl a
	srl a
	ld e,a
	add hl,de
	ld de,plotSScreen
	add hl,de
	ld b,8
MaskLoop:
	ld a,(hl)
	and (ix+0)
	or (ix+8)
	ld (hl),a
	inc ix
	ld de,12
	add hl,de
	djnz MaskLoop
	ret

Won:
	ld hl,WonText
	jr Ending
Quit:
	ld hl,QuitText
Ending:
	push hl
	bcall(_ClrLCDFull)
	ld hl,0
	ld (curRow),hl
	pop hl
	bcall(_PutS)
	bcall(_NewLine)
	ld hl,(Score)
	ld de,(HighScore)
	or a
	sbc hl,de
	jr c,NoHigh
	ld hl,(Score)
	ld (HighScore),hl
NoHigh:
	ld hl,(HighScore)
	bcall(_DispHL)
	bcall(_GetKey)
	ret
;@data
LevelCount	equ 3
ShipSprite:
	db 0E7h,0C3h,81h,00h,00h,00h,00h,81h
	db 18h,3Ch,7Eh,0FFh,0FFh,0DBh,0DBh,66h
ShotSprite:
	db 0E7h,0E7h,0E7h,0E7h,0FFh,0FFh,0FFh,0FFh
	db 18h,18h,18h,18h,00h,00h,00h,00h
EnemySprite:
	db 0C3h,81h,00h,00h,00h,00h,81h,0C3h
	db 3Ch,42h,0A5h,81h,0A5h,99h,42h,3Ch
Sine:
	db 8,9,11,12,13,14,15,15,16,15,15,14,13,12,11,9
	db 8,7,5,4,3,2,1,1,0,1,1,2,3,4,5,7
LevelTable:	dw Level1,Level2,Level3
Level1:	db 1,1,1,1,0,0,0,0
Level2:	db 1,1,1,1,1,1,0,0
Level3:	db 1,1,1,1,1,1,1,1
WonText:	db "You won!",0
QuitText:	db "Bye. High score:",0
HighScore:	dw 0
Score:	dw 0
Level:	db 0
Frame:	db 0
ShipX:	db 0
ShotX:	db 0
ShotY:	db 0
LevelData:	dw 0
Enemies:	ds 8
