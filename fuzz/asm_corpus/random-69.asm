[org	100000000b]
[cpu 8086]
?g0:  
  tiMes	(($-$$) &03H) nop
 ; a comment, mov   bX,	SP
g~1 MoV  [di+(?g0)]	,  AL
MOV	DI	,CX
	.l1:  InT3
; a comment, TimES   0d2	nop
	times 1	nop
  mov	ax , ax
  ; a comment, mOv  Si	,[_g2.l2]
_g2   db  + '4'  ,	n0  ,	n0
  nop
	jmp	.l2
n0  Equ g~1.l1-_g2.l1
	.l1   int3
.l2:
g3   INT3
  mov   [(n0)+ si], si
	MOV	sp , [_g2	-g~1]
