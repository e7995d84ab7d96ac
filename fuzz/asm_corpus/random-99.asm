g0:
n0	equ	(~(0d11  &  0x_16)&255d)
 Mov WORD [SI+(n0)]	, BX   ; 0d234&"1z"	+	(g1-g1) % 3
g1:	
  .l1:  ; a comment, mov [(.l1-.l1)+	bx+di]	,sI
	tImes	0x2  nop ; (~(0d10	*	0h1)&0y11111111)
INT3

 DB	"it'"	,	(-(42	+	0d5)+n0)	,n0
  XCHG cx, CX
xchg	ax,	dx ; 15d	-	22o  +  0b100011 // 0y_1001

  ; a comment, XCHG	AX  ,	ax
dw 'ab' ,.l1	- g1.l1
