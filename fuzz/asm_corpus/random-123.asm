?g0	INT3
Dw 'ab'  ,	0x_0<<2o,$ ; 0x9
	int	0d16_4
MOV  [_g1] ,  si
	XCHG	[BX+dI +(7)]	,DI
  int   0y_1001001
 nop
	MoV aX ,  ['I']
  mov	[Bx]  ,Bl
_g1:  
xChG	cx	, AX	; ((~((0d251 + 0x13	>>	01h)	+	('J'|0q14)	/	0b100)&255t) * 00H)
  int3
 MOv  bx ,  [0q316]
DW	(~(0t34 | 0X2_1)&0o377)	,$-$$

 mov	BP ,  [$01f]
g#2:	dw	'ab'  ,  0xc	,	.l2
 .l1:   TiMEs   0y0  nop
.l2:
