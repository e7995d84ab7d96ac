	org  0x10_0
g0:	
mov   SI  ,[.l2]
 mOv CX  ,  g0.l1-  g0.l1
	db   11d ,7&28, 'a "b'
.l1  NOP
n0:	EQU	(0x20	-	'W')
 .l2: jmp	short   g0	; (0t29	<<	0d_2+(~(0A3H  |  01eh)&0hff))//9d + 'sb' + 0b1111  //  4o+'K' - -('G'	+	0d24_8)
g$1:	mov  BL,	dh
 jmp   short g0.l2   ; ((~(((1<<0X42)	+	n0&4d) % (g0-_g3.l2+1))&0d255)  >>  0t1)
	xchg   [(175)	+ si]  ,  aX	; 026H  &  (0q_3_5	<<	0y_1)
?g2:   xchg  BX, bx
TiMES	03H	nop
int	74
 dw _g3	,((g0-g0)/0q1)/7  -  22_o  //  (?g2-?g2.l1+1) ,	g0.l2
xchg   aX ,	CX
 tiMES 0x1  db 0h22
.l1: mov dh , AL
.l2:
_g3   xchG	cx	, ax
mov cx  ,	$-$$

  .l1:	MOV [BX+sI-  (n0)], sp
  DB  n0	-	0t55+-($0_f  -  18) , 'a "'	; 0t_16
.l2:
