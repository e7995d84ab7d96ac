[oRg   0q40_0]
section .text
g$0:  mov   ax, [0t39	//	8]
.l1	mov   DX,020h ; 0t_18 % 0x_6
	Mov   BX	,  g$0.l1	; (~(n0	&	n0)&0FFH)

n0	EQU   0x1_c
	xchg	BX  ,bp   ; n0	*	0t_1
moV   [bx+si]  ,al