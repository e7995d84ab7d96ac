  org	256d
g0  xchg	DX  ,	AX
n0:  equ	g0-g0
	jmp  short	g0
 dw  $-$$  ; (~('M'*0d0)&0x_ff)
n1	eQu   n0 ^ 0x36-'W'
