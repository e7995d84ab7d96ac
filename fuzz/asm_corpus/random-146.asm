  ORG	256d
g0	NOP
  .l1:  mov  cx	,word g0	-g0.l1
n0   equ	g0-g0.l1
	mov   [.l1  +  4q]  ,	bp
n1	EQU	(~(0eh  |  n0)&0q377)
	timEs	0X3	nop
 XCHG  [di], ax

