	org	9D95h
	LD	A,B
	ld	hl,(1234h)
	ld	a,(ix+5)
	ld	(iy-2),0
	ld	(ix+0),7
	ld	b,(iy+0)
	ld	(ix+3),a
	inc	(ix+127)
	dec	(iy-128)
	bit	0,(iy-128)
	set	7,(ix+10)
	res	textInverse,(iy+textFlags)
	bit	6,(iy+textFlags)
	rlc	(ix+1)
	sra	(iy+2)
	ex	af,af'
	ex	af,af'
	ex	(sp),hl
	ex	(sp),ix
	ex	de,hl
	exx
	jp	(hl)
	jp	(ix)
	jp	(iy)
	in	a,(c)
	in	b,(c)
	db	0EDh,70h
	in	a,(0FEh)
	out	(1),a
	out	(c),b
	db	0EDh,71h
	rst	0
	rst	08h
	rst	10h
	rst	18H
	rst	rBR_CALL
	rst	rFINDSYM
	rst	38h
	im	0
	im	1
	im	2
	ld	a,ixh
	ld	ixl,b
	ld	iyh,5
	add	a,iyl
	sll	a
	sll	(ix+4)
	sub	b
	sub	c
	and	5
	xor	a
	or	(hl)
	cp	(ix+1)
	adc	a,(hl)
	sbc	hl,de
	adc	hl,sp
	add	ix,de
	add	iy,iy
	ld	sp,hl
	ld	sp,ix
	ld	i,a
	ld	a,r
	ld	(bc),a
	ld	a,(de)
	ld	(9000h),sp
	ld	ix,(9002h)
	ld	(9004h),iy
	push	ix
	pop	iy
	push	af
	pop	af
	neg
	retn
	reti
	ret	nz
	ret	po
	ret	m
	call	pe,9D95h
	jp	p,9D95h
	jr	nc,$+2
	jr	c,$
	djnz	$-2
	ldir
	lddr
	cpir
	otir
	inir
	rld
	rrd
	daa
	cpl
	scf
	ccf
	halt
	di
	ei
	nop
