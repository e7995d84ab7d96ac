  ORG  256d
g?0: 
n0	equ   -(0o1_6	-	'L')
	Mov sp,  bp
