cpu 8086
 ORG 0q400
_g0	Int3
 .l1:	xchg  [(0q34)+  bx+di]	,	DI   ; 130	|	21

mov	CH ,bh ; 30t % $08	/	(g3.l2-g@1.l1) * 0d2-08H - (g3.l2  -.l1)
	db  'D'	,(~('E' + 0x_1f)&255)	-	($027  +  0y101110),	"i"
g@1  jmp	short	$-0y_11
  db	"it's"	,  -(-(0x_13  -  0y11111)  -  33) ,"it's;" ,	0x35
 .l1	MOV	[(-("1z"  *  1)) +bp], bl
 INT	167
mov   sp  ,  [.l1]
.l2:
g2: MOV	[BX+SI	- (g@1.l1-g2.l1)]  , Bh
	; a comment, TIMES   0x_0	NOP
 XCHg   [(_g0)  +  dI],  CX
.l2:
.l1:
g3	times	3t   DB 013H
.l1:   mov dh	,dh ; -(01BH  *  4d)
  .l2 ; a comment, XCHG dx	,AX
  xchg DX,[(.l2-.l2)  +	bX+Si]   ; 'V'
  xchg  cx,  [bp+di -(.l2-g3.l2)]
 TIMES	(($-$$)	&  03H)  nop
