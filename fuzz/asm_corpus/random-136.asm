org   0d256
g?0	MOV  dx  ,	bx
	JMP $+16_q
	int 23_8
  mov	bp ,[-(0q_36^'zb')]
 mov	SP ,SP   ; 0q_34
  MOV	cx,  $   ; 31t + 015_h	-	34>>0h1  /  (g@1-g@1+1)
; a comment, mOv	ax,  [g?0  -g?0]
g@1:  
MOV   AL, 0h1d
  mOv  ax	,	[.l1]
	.l1: mov	si  , [.l1]
  INT   0o221   ; -((1<<03D_H)  &  1	//	8|0b1100+35)
g$2  Xchg  [(-((g$2-  g@1)<<1)*0X0)+  si+Bx]  ,  si
MOV  Bh	,	AH
mov   [bp+di + (g?0)]	, al
JmP g?0
 MoV [(1<<0h3e)] , sp ; 39
	mov AX ,	[(~(1100b  |  'E'<<0h1)&0hff)]
jmp short   $+15t
	dw 0d14  ,	'ab'
