ORg 256_d
g$0:
	.l1:  ; a comment, mov	Bx , g$0.l1
n0 equ 0x2a
