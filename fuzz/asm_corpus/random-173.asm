org 400q
g0:   mov	[$] , SP
  MOV	bl  ,  ch  ; (1<<64d)
	; a comment, nop
n0  EQU	56d
