[bits 16]
 ORG 0X100
_g0:   XChG   ax , AX
n0:	eQU	0x_19
JMP _g0
  DW  -(n0 + -('xb' >> 1q)) ,  g~1 +  4d
  MOV   [n0]  ,si
	mOV  cx  ,$_g0  +	0y_11
	times 0t1	nop	; n0
g~1	int   209
  ; a comment, NoP
  xchg   SI,  di
