CPU 8086
	org	256
g#0   DW  g#0+3  ,	$-$$
 xchg  SI, dx
n0:   EQU	8  +  031h
