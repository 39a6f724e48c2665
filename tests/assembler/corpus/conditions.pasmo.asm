GUARDED_VALUE	equ	11
	org	9D95h
guard_count:
	db	1
	db	1
	db	3
	db	4
	db	6
	db	9
	db	GUARDED_VALUE
	db	guard_count and 0FFh
