org 0o40_0
use16
g@0: 
 .l1   INT3
	mov	[(~(0t11+39t>>2 >> 0b1)&0o377) / 0X7] , SP
 INt3
JMP  ShOrT	.l1 ; (~($0b >> 2	-	(n0	-	0FH) & 3 % 0x8)&0q377)
	TIMES  2   nop
 int3
MOV  aX	,word $g@0
 times	(($-$$)&3q)	NOP
n0 equ 0q_102
n1 equ 77
