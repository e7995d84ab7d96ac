 ORG   256
_g0:	mov	[bx +	(056h)] , CL
	mov   dx,g#2 - .l1
.l1:	MOV	[di  +(n1)]  ,  AX
  MoV	cL  ,('J'  &  'D')+'Q'
xchg  DX ,aX
	mov	ax  ,	[g1]
	xchg  DI  ,[bp+si	+ ($0cb)]

g1:	dW g1.l2  -  g1.l1	,$063	-	(~('gb'  //  4)&377q),	'ab'
  xchg  sI	,	di
n0: equ  54o
.l2:
.l1:
g#2:	TiMeS	0y_0  db (~(0xd&$035+53)&255)
	times 00h  db 0y111011
	db  (~(n0&0b11110 - 'R'  -  n0)&0hff)
	db  ""  ,  (~(42  -  56q  |  0y111	+	n1)&0hff)
n1	EQU   g1.l2+0y_0
  xchg ax  ,  DX
TIMES 0d182-($-$$) DB 0
