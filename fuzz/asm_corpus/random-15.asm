[bits 16]
ORG	51_2
g@0 mov bx	,	g1
	.l1   mov	[bp+di  + ('W')]	,bx
n0:   EQU	g2.l2-.l1
g1:  
 .l1   INT3
g2:	moV	ch ,  bl
	MOV	AH  ,bl   ; (1<<60d) %% 02h
n1:	equ	g2.l2+0x_2
 .l1:  mov  dx  , ['W']
	.l2:   ; a comment, mov [si+bx- ((0d0 ^ 0o5))]  , cl
?g3   JMP   short	$+6
	int3
MOV  SP, [g1.l1 -  g@0.l1]  ; 0X7E
