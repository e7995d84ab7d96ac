	ORG   0x100
g0:  mov	bh,	CL
n0:	EQU  g0-g0.l1
 .l1:  times	2	NOP
; a comment, mov   [(1<<1000001y)] ,BP
n1 EQU 0he
