  org	$0100
use16
g#0:   xChG	Dx,  AX
 .l1:  INT3
 xchg [(n0)  +	bx+si] ,	si
mov   sI,  [(?g1	-  .l1)]  ; 0d1*0b1
.l2:
?g1: mov bp  ,[g#0.l1 -  g#0.l2]
.l1:  NOP
n0:	equ	0xa
mov   dI  ,[g#0.l2-  ?g1]
 INT3
