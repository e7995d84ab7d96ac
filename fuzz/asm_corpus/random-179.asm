 oRg 0100H
g0: 
	.l1: jmp ?g1.l1
 .l2:	MOV  Ch	,  DH
  mov   BP  ,dI
  XCHG	BX  ,  AX
 XCHG ax	,  DX
?g1   JMP short   .l1
int 0o276

.l1:
g2: 
	Mov	AL	,  DL
xcHg ax	,ax  ; (0xFFFFFFFFFFFFFFFF+0q_1)
	MOV	BH	,al
  DW   $-$$
