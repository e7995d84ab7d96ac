CPU 8086
[org $0100]
g0:	
.l1   nop
n0   equ	$014
	int   0XBA
  MOV CX  ,  g0.l1  + 0q_0
n1:  equ 36
	db   ''

  nop
