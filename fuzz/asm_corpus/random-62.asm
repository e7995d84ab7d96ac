	ORG  256d
g$0:	xchg sp,  si
MOV	['J'  >>  0y10],  di
.l1: xchg Ax  , ax
; a comment, dw g$0 -g$0	,	g$0.l1
n0	equ -(038h-0d50  &  'A')
mov   Bh,	'S'
  mov si  ,  dx

?g1:	MOV   AX  , [$]
.l1:  NoP
n1:   equ   0t_2
	xchg   DX , ax
