[oRg	0q_400]
_g0:  
	INT3
.l1  nop
n0:	equ	.l2-.l1
.l2   iNt 218
	jmp short	_g0.l2
n1 equ 83d