	org 0x100
g$0:  int	0t
 MoV DX , [0b10111 ^ ('mb' % 0x_9)	-	(0xFFFFFFFFFFFFFFFF+0x0) >> 1d  -  n1  |  'N'-(~(35d	+	7)&$0ff)]
mov AX ,  ["1z"*0o_2 << 0o3	+	'C'	^	'I']
n0:	EQU   _g2-g$0
nop
	MOV   SP , [$-$$]

XCHG  AX,  CX
 nop
n1 equ	-($010  -  0t_39) + (n0  +  43)
g$1:
	mov [g$1 - g$0]	,  DI
_g2:	TIMES 0	nOP
	MOV [$]	,si
  ; a comment, xchg  ax , bx
mov	Si  ,	CX
g@3:  dw 'ab', $g@3- _g2
MOV  [dI+Bp]	,  bh
MOV	[bp+si+(g$1-g@3)], BP
XChG ax , CX   ; (g$0-  _g2)	*	0o3
