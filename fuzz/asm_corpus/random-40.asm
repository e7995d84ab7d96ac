ORG  0d256
?g0   jmp   ?g0
	mov   BP,AX
n0   equ   11
 MOV   [$?g0-?g0]	,BP
; a comment, MOV  ax  , [n0]
 mov	BH,	CL
