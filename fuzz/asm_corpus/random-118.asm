  org 0q_400
?g0:  mov   cx	,  _g1 -?g0.l2
	.l1:   MOV  ax  ,	[n1 >> 00h ^ 31	/	0q10/6]
.l2:   int  340_o
n0   EQu   0X38
INT3
_g1:	mov	[(n0)	+ di],sP
  .l1: XCHG	ax,	ax
.l2	nop
n1:	equ .l2-.l1
 TIMeS  0	nop

	times  0h3   DB n1 ; -(n0	>>	1o	//	(_g1.l2-_g1+1) / (?g0.l2-?g0+1)	<<	2t)
  JMP short   .l1
