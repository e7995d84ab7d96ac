 org   0y100000000
g@0	MOV	[bx+di]  ,dx
	jmp   g@0
 MOV  DI  ,[$]
dw  91
