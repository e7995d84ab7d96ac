 ORG 256
segment .text
_g0: times  (($-$$)  & 3d) nop
n0  EQU g1.l1+0y_0
xCHg   ax,cx
n1:	equ  _g0-?g2
 db  45  &  022h	,$0a	,  01D_H	&	n0  -  56o
  xchg cx	, si
g1  mov	[n1]  , BP
	MOV	bl  ,	'U'	&	0d50	; -(110y << 0h1)	&	13d	+	0y_10000001
	.l1:  db   -'4'
 ; a comment, dw   'ab'  , n0-(?g2.l1 - .l1)*0d2^0h71	&	n1  //  (_g0-.l1) + 'U'
 XCHG  sp  , SP ; n0-n0
  jmP   _g0
?g2:	
 mov	AX	,  [?g2	+  3]
 nop

 NOP
.l1	TImeS 0q2   DB -(n0	+	0q24  ^  02bh)
