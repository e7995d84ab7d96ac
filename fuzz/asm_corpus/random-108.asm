org   $0100
?g0:	xChG  Ax ,	bx
 int3  ; 22o
.l1:  nop
n0  equ	-($02d-02bh)
 .l2:   INT3
n1   equ  0X6 - n0
