g0:	
n0  EQU  0y_110101
jmp	SHORT	g0
Nop
n1: equ   0o23 | (~(42_t+'K')&0t_255)
