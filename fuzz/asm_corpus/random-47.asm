	org  0x_10_0
g$0:	
; a comment, XchG   Sp	,sp
.l2:
.l1:
n0 EQU 0d76
n1 equ $012
TIMES 0t_4_8-($-$$) DB 0
