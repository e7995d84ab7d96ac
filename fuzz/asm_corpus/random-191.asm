[ORG	400o]
segment .text
use16
g@0   MOV  [(g@0.l2)  + di+bp] ,	BH
	xChg   bp	,di

	db  '',	0x27	-	0y_110010  , 8 ,	"it's;"
  int   93
  MOV   Bl ,  'X'
.l2:
.l1:
?g1	times	(($-$$)  &  03H)	nOP
MOV  [si+bx	+  (7)]  ,AH
	.l1:	JMP	sHORT g@0
	mov	CX,0x_8
times  0X2	Db 10t
	Nop
	mov  aX,	[0b101]
 mov   cx	,  .l1  -.l1
  jmp	SHORT  $-0q__2
