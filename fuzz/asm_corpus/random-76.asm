BitS 16
  ORG	0100H
SECTION .text
g0:   Mov	ax	,[g0	+  0t_4]
	jmp   short	g0.l1
  .l1: NOp  ; (g2.l1  -  .l1)
 mov  [BX+DI+  (.l1-g2.l1)] , ax
 XCHG   bx  ,	di
  mov	[n0] ,  DI   ; 126
  db n0 + 0X_3
; a comment, XCHG   sI,	[DI-	(('ob'  >>  0t  /  3) + 024H	&	'yb')]
_g1:
 XCHG si	,  SI
 mov AX ,	34  &  (~(0h51  -  0t16  +  n0)&0x_ff) + (g2  -g2.l1)  <<  1
n0:  EQU	0X2B-033H
g2  nop
	inT3
mov  cl  , n0
 MOV   AX, [3]

.l1:
