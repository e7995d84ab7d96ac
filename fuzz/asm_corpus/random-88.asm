Org  0X100
g$0:   db   52o , (~(n0 ^ 0y_101-5q)&255d) ,	""
  jmp short   g$0
n0:	Equ  0h2a
	mov	[bx+si],cx
	xchg AX  ,  ax
nop ; 0b10100
	mov  BL	,0b1101  +  (~($019&0q_0)&0ffh)
