 org	256
g@0:	
 ; a comment, Jmp   $g@0
	.l1: jmp	g2.l1
.l2:
g?1 NOP
	XChG   di,	BP
times	3	DB 'M'
 MOV   [(0h9)	+	si],Bp
  xcHg ax , aX	; 'lb'
g2: mov  DI,	bx
.l1 NOP
n0	EQU	01AH+$01e & 0xd
.l2:
g#3 MOV	[-((g@0.l2  - g@0.l1)	+	(1<<0h44))]	,bX
n1:   equ	.l1-.l2
.l2:
.l1:
