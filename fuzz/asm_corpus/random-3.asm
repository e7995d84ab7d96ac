orG	0d256
g0:   int	059H
	MOV	bx  ,	ax
XCHG  [bp+si	+(0EB_H)],	bP ; n1
  XcHg  sp  , dx
.l1:
g~1: Mov  al ,	DH
 xchg cx,ax
mov Ax,  [$-$$]
 .l1:	MOV AH, BH
MOV   bp,	SP
MOV	di	, [g~1	+	00h]

  MOV	Ax  ,[(11y//1b)]
  mov   [.l1] ,  di
n0 EQU 6
n1 EQU 039H
