 org   0100h
g0:  INT   0q313
  NOP
  .l1:   INT	03ah
?g1: MOV  dx	,word $?g1-g0.l1
n0   equ 0q5_7
?g2:   db	'a "b"'	,'T' , (~('M'  -  20)&0q_377)  ,	"it"
n1   EQU  0q3
