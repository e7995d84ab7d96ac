  OrG	400o
g@0: xchg	[(7)+  BP] ,SI
	.l1:   xchg	DI  ,  bp
	mov	cl  ,	'D'
	int3
g$1	noP
 .l1:  ; a comment, MOV   bl  ,  0h4	+	(0o33	+	0y11001)
 ; a comment, mov   [.l1	- .l1]  ,SP
mov [BX]	,	Dl
  DW   g@0.l1 ,'ab' ,  g$1  -  g@0.l1
	int3
  mov	cH	, (~(0q_27	+	64o)&0b11111111)
 mov  ax ,	g$1
 mov   ax ,[0h23]
