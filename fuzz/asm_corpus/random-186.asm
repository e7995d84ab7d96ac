org  51_2
?g0:
	.l1:  mov si	,  BX
n0:  EQU 0d47
  mov	AX	,	[g1.l1	- .l1]
g1:
.l1:  mov	BL	, n0
  DW   g1.l1  +04_h
 db  19 ^ n0 | 0x5 - 032H
.l2:
