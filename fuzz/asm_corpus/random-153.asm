	ORG   0x10_0
g~0:   dw 'ab'
	xchg	[bx+si] ,sp
  int3
n0	equ  11d+0h2_1	+	0b11001
g1 xchg  bx,	si
	int   045h
 .l1:	MOV bx	,.l1
	int3

n1	EQU   0t_49
	.l2: NOP
  times	00h	NOP
