  org	0d256
g?0	jmp	$+0x_a
mov   bh, 10o ; 0y_110
MOv DI ,	SP
.l1 mOV   [024H],  BP   ; 0q_46
	; a comment, DW	g2	-	g1.l1
g1   times	(($-$$) &	0h_3)  NOP
 .l1:  mov ax	,	[.l1	-  g1]
XCHG  ax	,	[di+bp	+($g2-.l1)]
	mov	SP  ,[0d31]
	mov	bh ,0d45	-	0d
iNT  23_7
  xchg   ax ,  BX
 mov	[WORD bP+sI + (0d23_1)],CL
g2:	xchg   cX , di
MOV	[(01ch	+	4q)]	,  bx
  JMP g?0.l1
	DW  'ab'  ,  ($g?0  -g1)
