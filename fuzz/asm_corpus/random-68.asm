  org  0d256
g$0:  mov   BL	, byte -('R'	^	57)	-	(~('Q'|'C')&0t_25_5)
	MOV DL	, (~((~(0x_12^25t)&0XFF) + 01DH - 'Y')&0o377)
 mov AX  ,[n0]	; 0y11<<0y10
n0	equ  0X2A ^ 0o62  +  0X0 + 51o
 MoV	[BYTE bp+dI+  (0X35)],	ch
 MOV	SI,	[$-$$]

	mov	[g$0],  cx
n1	eQu n0
