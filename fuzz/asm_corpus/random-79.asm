org  256t
g0: TIMES 2q  NOP
	.l1:	mov	[g0]	, SI ; 66  >>  0o3
.l2:
?g1:	mov	[bp -  (g0)],	ch
n0 EQU  (0q_34  +  7)  &  (0y1010  ^  11d)
n1  equ  g0+0X0
times 094H-($-$$) DB 0
