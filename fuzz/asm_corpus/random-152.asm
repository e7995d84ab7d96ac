cpu 8086
g#0: 
	times (($-$$)&	0t_3)   NOP
xchg  SI ,sp
  MOV  CL,ah ; $025
_g1: 
  mov   bX	, [0t_25]
.l1	NOP
n0 equ	(~(0X3_1+0t36  &  0q20)&377q)
	xCHg   BX,	AX
  .l2:	nop
	INT3
	mov [.l1]	, BX
n1 EQU 21d
