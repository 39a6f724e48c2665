; pasmo gives 1 for an equ of a later equ, so these come first here.
other_constant	equ	41
later_constant	equ	other_constant+1
	org	userMem
	jp	main
table:
	dw	first, second, third, table_end
table_size	equ	table_end-table
entries	equ	table_size/2
main:
	ld	b,entries
	ld	hl,table
	ld	de,(pointer)
	ld	a,(flag)
	jr	first
second:
	djnz	second
third:
	jr	z,main
first:
	call	far_routine
	ld	a,later_constant
	ret
table_end:
pointer:	dw	third
flag:	db	0
far_routine:
	ld	hl,far_routine-table
	ret
