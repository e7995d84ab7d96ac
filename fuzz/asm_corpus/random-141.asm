  org   0t_256
SECTION .text
g~0	INt 17o
 mov ch , BL
 .l1:	xchg  bx,	[DI]
.l2:   MOv   ax  ,[(1<<75o) // 0o5] ; 015_H
n0   EQU  .l1-g~0
 INT  0abh
