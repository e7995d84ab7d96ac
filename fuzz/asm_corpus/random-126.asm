[bits 16]
  org  0q400
?g0:  
n0  eQU   ?g0-?g0.l1
MOV	word [(.l1-?g0)+	DI]  ,	Bx
  TiMes	(($-$$) &	0h3)  nop ; -('S' + n0)
  MOV	DI ,[.l1]
	mov CL,	n0
INT3
 mov sP	,	[6o + 22o	^	'ib'^n0]
.l1:
TIMES 0t_71-($-$$) DB 0
