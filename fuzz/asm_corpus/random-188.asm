bits 16
ORg   25_6
g~0	int3
db	'K'  -  0h4	,07h  ,	"i" ,  "it's;"
  .l1:   xchg  [(.l1-g~0.l2)  +	di]	,DI	; (~(22d - 0d3_9>>0t+0d23)&0q37_7)  +  22d
	dw   .l2,(n1//1001b  |  n1),  g~0.l1
 .l2   INT3
dw	$
n0	equ	11y
 MOv	dh,	CL
g1:  times   00H  nop
  INT3   ; (0h1-'U')  *  0o2 >> 62d
.l1:
n1 equ 0y_1001000
