cpu 8086
Org 0o400
g$0	DW	'J' ,g$0	+ 0x4, 'ab'
n0   equ   23d&0h15	+	(~(57q+039H)&0d255)
?g1	MOV cX,	[g$0]
  nop
  jmp  shORt g$3.l2 ; (n1 %% 0b110 % 0b1001/5d)
 jmp  sHORt g$3
  xchg	sp ,  [bX  +(g2-g$3.l2)]	; -(n0	*	01_h)

n1	EQU   0y111011+(~(0X30-'A')&255)
g2:  
 nop
	xchg	di  ,	si
g$3:
 .l1:	mov dl ,  cl
.l2:
