; Keeps a score in an appvar with a checksum from a CRC table: the name in the
; OS's variable form, rFINDSYM through rst, and a 256-byte table of words.
	include "calc.inc"
	org userMem-2
	db t2ByteTok,tAsmCmp
;@code
	ld hl,VarName
	rst rMOV9TOOP1
	bcall(_ChkFindSym)
	jr nc,Found
	ld hl,4
	bcall(_CreateAppVar)
Found:
	inc de
	inc de
	push de
	ld hl,Data
	ld b,2
	call Crc
	pop de
	ld (Data+2),hl
	ld hl,Data
	ld bc,4
	ldir
	ret

; hl = the CRC-16 of b bytes at hl
Crc:
	ld de,0FFFFh
CrcByte:
	push bc
	ld a,(hl)
	inc hl
	push hl
	xor e
	ld l,a
	ld h,0
	add hl,hl
	ld bc,CrcTable
	add hl,bc
	ld a,d
	xor (hl)
	ld e,a
	inc hl
	ld d,(hl)
	pop hl
	pop bc
	djnz CrcByte
	ex de,hl
	ret
;@data
VarName:	db 15h,"HISCORE",0
Data:	dw 1234
	dw 0
CrcTable:
	dw 00000h,01021h,02042h,03063h,04084h,050A5h,060C6h,070E7h
	dw 08108h,09129h,0A14Ah,0B16Bh,0C18Ch,0D1ADh,0E1CEh,0F1EFh
	dw 01231h,00210h,03273h,02252h,052B5h,04294h,072F7h,062D6h
	dw 09339h,08318h,0B37Bh,0A35Ah,0D3BDh,0C39Ch,0F3FFh,0E3DEh
	dw 02462h,03443h,00420h,01401h,064E6h,074C7h,044A4h,05485h
	dw 0A56Ah,0B54Bh,08528h,09509h,0E5EEh,0F5CFh,0C5ACh,0D58Dh
	dw 03653h,02672h,01611h,00630h,076D7h,066F6h,05695h,046B4h
	dw 0B75Bh,0A77Ah,09719h,08738h,0F7DFh,0E7FEh,0D79Dh,0C7BCh
	dw 048C4h,058E5h,06886h,078A7h,00840h,01861h,02802h,03823h
	dw 0C9CCh,0D9EDh,0E98Eh,0F9AFh,08948h,09969h,0A90Ah,0B92Bh
	dw 05AF5h,04AD4h,07AB7h,06A96h,01A71h,00A50h,03A33h,02A12h
	dw 0DBFDh,0CBDCh,0FBBFh,0EB9Eh,09B79h,08B58h,0BB3Bh,0AB1Ah
	dw 06CA6h,07C87h,04CE4h,05CC5h,02C22h,03C03h,00C60h,01C41h
	dw 0EDAEh,0FD8Fh,0CDECh,0DDCDh,0AD2Ah,0BD0Bh,08D68h,09D49h
	dw 07E97h,06EB6h,05ED5h,04EF4h,03E13h,02E32h,01E51h,00E70h
	dw 0FF9Fh,0EFBEh,0DFDDh,0CFFCh,0BF1Bh,0AF3Ah,09F59h,08F78h
