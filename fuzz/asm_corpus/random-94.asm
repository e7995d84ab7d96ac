	org  0100_H
g0:	
	.l1	INT   0y_1000000 ; (44q  /  0d2^(0xFFFFFFFFFFFFFFFF+0d1))
  mov   [BP+(0o346)] ,cl	; $09
n0 equ 127o
