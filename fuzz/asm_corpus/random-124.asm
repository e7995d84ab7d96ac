bits 16
 org   0x100
g$0:	
	mov  [0t_1_1], cx	; 'qb'
dw 'ab'  , 'ab'
xchg	AX , BX
 mOV   AX ,  [100010010b]
g1: 
.l1  xchg  [bP+  (g$0-$g$0)]  ,	bx
