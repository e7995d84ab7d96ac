[ORG	0q1000]
g?0:
	.l1 mov	SI	,  [-(n0/0X_8)]
.l2:	nop
n0   equ   0t10
xchg  [bp+di]  ,  bp
	XCHG	DX	,	dx
	MOV  [(082H)  +si+bx],  al
mov  ['ib'],DI  ; ((g?0- .l2) %% (.l1-g?0.l2+1))
  TIMES  2  nop
n1 equ 0d74
