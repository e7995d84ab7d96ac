org	400o
g0:  mov  [di] ,  DX
  xchg cx  ,  ax	; 47q	|	0o142  //  7d&0y10011-(g1-  g0.l1) << 01H
  xchg	bp  ,	[(0x_19)  + BP+DI]
 ; a comment, MOV cx  ,WORD g0.l1
  mov [g0.l1],BX
nop  ; (g0.l1 -$g0)
  nop
	.l1:  XCHG	AX  ,  bx
  MOV	CX ,  cx  ; ('wb' ^ 'X')
g1:	
 INT 138
mov	[(38 %% (g0.l1-g1+1)-"1z")]	,	si
  mov  [si  -  ("1z")],bp
