g@0	mov dx ,  [('K' % 1000b | -(0h2_1 << 0x_1))]
 .l1:  XCHG ax ,	ax  ; (1<<103o)
 int	0X7E
.l2:	MOV  AX ,  [g@0.l2-  g@0.l1]
 MOV	DL  ,('R' | 0q_63)

  MOV ax  , [g@0.l1-	g@0.l1]
 XCHG   sp , BX ; 'yb'+0y_1100  *  0t2  >>  2t-(~(0x1a	>>	0t_2)&0b11111111)
