 org   0q_400
?g0:	
.l1: Nop
n0   EQU 'I'
g#1: 
	int3   ; 0113h
.l2:
.l1:
_g2: mov cl,  dl
	dw  g#1.l1-  g#1.l2	,  g#1.l1 -	g#1   ; (0xFFFFFFFFFFFFFFFF+0x1)
n1:  equ  0x33
  InT  $0a0
	mov [Bx+DI] ,  DX
  nop