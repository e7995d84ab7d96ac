	ORG  0q400
g0	InT	59
times (($-$$)	&3)	NOP
  mov	word [(g@2-g1) +	bx+di]  ,	sp ; (0xFFFFFFFFFFFFFFFF+0d)

TIMES   $03	DB n0  -  'G'
 mov	[SI+bx  + (g1.l1-g0)]  , DH
 int  11001110b
mov   AX ,  [1001011y]	; 0o6
n0: equ g3-g1.l1
g1:  
	.l1	TIMES  0x_0 NOP
  xchg   dx ,AX
 mov   [(0o47 %% 0x5) %% 0o3],	DX
g@2:	NoP
  mOv	[bx+DI	+	(g3)]  ,CX
	xchg	bp,CX  ; n0
g3:	XCHG  BP , bp
  MOV	[018_h]  ,  BX
times	0b1 dB (~(0FH	&	n0  ^  n0)&$0ff)
  mov	AH	,0t6
 mov   Ax  ,	ax
