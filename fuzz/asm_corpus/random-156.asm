  org   256
segment .text
g0:  
	.l1:   InT3
.l2:
g~1:   MOV	[SI+	(n0)],AH
n0 EQU  'V'^5o
 times 2 noP
	mov   sI  ,	[g0.l2]
