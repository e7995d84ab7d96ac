cpu 8086
org	0o1000
use16
?g0:	
 ; a comment, times  02_h  nop
  InT3
 jmp	$-0d13
.l1:
g1: int	216t
  .l1:	mov	aL,	cl
  timeS	(($-$$)	&  3)   nop
mov  [Di  -(28t)]  ,Dl
	MOV   [$-$$] ,  bx
 TIMEs  0y10	DB n0-64q-42
xcHG   Cx,  dx
n0 equ 16d
