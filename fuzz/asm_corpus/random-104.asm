biTs 16
g$0	mov	bx ,?g1-g$0
 MOV   dx,	['D']

db	'a "'
 XCHG CX ,AX

  jmp  short   ?g1.l1
mov  [Bp+dI	+  (g$0)]	,  Dx
xchg	AX ,  cx ; 'M'
  MOv	WORD [SI -	(g$0-?g1.l2)]	,  cx
  int3
?g1: 
n0  EQU	.l2-g$0
 MoV	cl  , 0b10101
 Mov	[(06c_h)  + BP+DI]	,  BP

mov	[0x_b3] , DI
 .l1: nop
n1:	EQU   -(0o10-017H)
  MOv   [Bx+Di	+  (0d_2)]  ,	SP   ; 0d219

.l2: