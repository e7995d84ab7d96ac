	oRG 256
g@0  moV	[SI  +  (0X23)] ,	ah
	.l1  mov	cl , cH
 mov [DI+BP	+('B')],	DH
n0   equ	0X18^'L'	+	0fh
 times  (($-$$)  &  0q_3) NOP
.l2:
g1: 
	NOP
 TIMES 1   NOP
  XChg   [bx +	(n0)]	,  BP
	MoV	bp ,	si
_g2: mov   di	,	bx
	dw  g@0	,_g2	+  8d
n1	equ 11_q+01ah	+	0h2c
 mov	["1z"] ,	di	; n0
