 org 0b100000000
g0	xchg	ax ,  AX
n0: equ   0o_0
.l2:
.l1:
g#1:  dw   'ab'  ,  g#1.l1  - .l2  ,.l2	+7
tiMEs  0X1	nop
.l2:
.l1:
g?2:	db	-	'2'	, 0X20
 db	n0&n0  |  47  ,  'a "b' ,	'a ', 0y_111
	.l1	mov [$01d]	, sp
	.l2:  ; a comment, mov	ax,	"1z"	-	'pb'&(25t&'Y')  +  (g?2.l2 -  g0)
mov	[byte si  + (175o)]	,  AL
tIMeS 0b10111010-($-$$) db 0
