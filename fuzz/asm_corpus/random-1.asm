BITS 16
 ORG	0o400
g0:	nop
TIMES  1	Db 0X13+0t_12

.l1: nop
n0:   equ  22  +  0t_28
	; a comment, times 1d NOp
	.l2:   tiMeS 0x_0   db n0 - n0  |  0x7
	mov  ax  ,	[n0 - (0xFFFFFFFFFFFFFFFF+0h1)]
