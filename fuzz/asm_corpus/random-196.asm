CPU 8086
 oRg  0t_256
g0:  mov [word bx+di]  ,Dl
 dB   n0,  "it",  0fh ,'a'
.l2:
.l1:
g$1:  
  .l1	MOV	["1z"]  ,	si
jmP   SHORT   g?3 ; "1z"
xchg	DX, [DI  +(n0)]
g$2   XcHG  sp  ,  [(0FH)  + SI+BX]
TIMES  $02	db 37
  INT  107d
	int	07CH
  timEs   (($-$$)&	0t3) nOP

n0:  equ	g$1.l1-g$1.l1
	jMp	short	g$2

Mov   al ,  byTE 55d
g?3:
  ; a comment, int3
 MOV ah	,  n0  ; 28_d
 times	0d0 db -(n0	|	0d53)
mov	[$-$$]  , si
nop
  mov  SI , di