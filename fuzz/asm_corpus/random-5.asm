[bits 16]
[ORG   256]
g~0:	
	.l1:	times 0t_0	nop	; 134d %% 0t9
 xchg  DX	,  bp
  JMP	short   g~0.l1
  dw   -('ab'  &  0q_25 %% 0o6)  *  $00	-	n0  |  (~(0X102	>>	0x_2)&0y_11111111)	, (0xFFFFFFFFFFFFFFFF+0q_1)
n0 EQU 12d
n1 eQU 0y1000011
