[BITS 16]
g?0: int3
	int 0y_10110100

  times	0d0  nop
	mOV	[bp+di]  , BL

tiMEs   0o2 nOp
dw	g3.l1-$g?0 ,  0d17  ; 'lb'-40o	^	0d20 %% 7 << 0q_0
 ; a comment, mov  cx	, g?1
g?1: nop
  DB  -	'3' ,  'a' ,(~(-('Z'  -  0t3)-'P'	-	0d13)&0XFF),'a "b"'
 int3	; 0F6H
	INT3
	.l1 mov SI  ,SP
	INT   0X18
  DB  0y_0 ,  'T'  ,	"it'"

  MOV   Cx,	ax
  nop
g$2   moV	CX,	g$2  -  g$2
 ; a comment, TIMES 0b0   db 0he  +  $039
  XCHG [BP  -  (g3.l1-g?1)]  , dx
  int	239
g3:  iNT3
 ; a comment, Jmp  short g?1.l1
	; a comment, int3

 .l1:  INT3
times  02H nop
jmp short  .l1 ; (~(-(7-020H >> $03)-(~(-(0o32	>>	0t_2)/110y)&$0ff)  &  (0xFFFFFFFFFFFFFFFF+0d1))&0d25_5)
 mov BX	,[15]
