g0:	
  .l1: MOV  dx,  _g3.l1 +	0x_0
 ; a comment, int	0o133
.l2	nop
n0:	EQU  0x1d
  jmp SHORT   $+0t17
 mov  BL ,CH
  dw   'ab'  ,'ab'
 mov  [byte bp	+ (73)] ,BH
g1:	
.l1:   MoV cx  ,['F']
 mov   [Bx+di+	((g2  -g1))],	SI
.l2   mov [bp+si	+	(n0)]  ,	cl
g2:  xchg  DX  ,SI
  jmp	ShORT g1
db   'P' ,	'a "',  44
mov   [si	-(n0)] ,bh
MOv	WORd [BP+SI-(0x67)]	,	SI
  mov	bh,dh
  jmp g1.l1  ; n0
MOV  [Bp+	(_g3)] ,dx
_g3 mov aL	, dh
	.l1	; a comment, mov Ch	, 13
mov  SP,	sP ; 18 %% 0o3
  ; a comment, MOV	Ax,  [n0]
 iNt3