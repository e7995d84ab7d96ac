cPU 8086
[org 0t_256]
g0:	jmp  g?1.l1
n0  EQU	.l1-?g2.l1
	mov   WORD [Byte bx+Si+ (71)]  , Di ; (~(0h1f + "1z")&255)	<<	0X0 ^ -(2t-0h14*0t)&(.l1	-	?g2)
	mov	SI  , [((1<<0x_3c) % (?g2.l2-?g2.l2+1))]
.l1: NOP
n1:   equ  .l1+1d
 XCHG   cx, ax
 db n0	,'a "' ,  n1-5d	-	0X5 ,	(0FH  &  n1)-0x_7
g?1 moV  [(~((1<<64)	>>	0o2 + 18/0y101)&0o377)]	,  dX
MOV Bx  ,[(.l1	-g0.l1)]
  mov   DX,[n0]
	mov  [BX+SI	+(g?1.l1-g?1.l1)]  ,	bh
 .l1	JMP  ?g2.l1
?g2:	MOV  dh ,  0y_100010
Jmp   SHORT  g?1.l1
	.l1:   ; a comment, xchg  BP, si
.l2: mov	si  , [(39	-	-('ab'  +  (.l2	-.l1) - n0  >>  2o)*0q_0)]
