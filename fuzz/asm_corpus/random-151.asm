ORG	$0100
g0: TIMES  0o3 NOP
n0:	EQU	'G'
 mov  BP ,  Di
n1:	equ	0fh
 times	(($-$$)&3d) nop
 ; a comment, MOV	ax  ,[$-$$]
 nop
