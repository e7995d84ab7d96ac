ORg 0h100
g$0	xchg [SI+BX	+  (g~1)]	, ax
 .l1:	MOv  DX  ,	cx
g~1: mov	ax	, [g?2.l2	+04_H]
.l1:  times	(($-$$)&	0x_3)	nop
.l2:
g?2   INT	0y10101010
	mov	DI,DI
n0  equ	49d
  JMP	SHOrt  .l2
 mov  WoRD [bp+si+(n0)]	, SI
.l2:
.l1:
TImEs 0d38-($-$$) DB 0
