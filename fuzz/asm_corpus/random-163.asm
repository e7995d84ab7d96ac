  ORG   0x_100
segment .text
?g0	JMP	?g0
  xchg	[(n0)+	bp+di],aX  ; (~((0q_3_6 %% 0o4 %% 2)  +  10001y	-	('Y'  /  0t_3))&255)
n0:   equ	?g0-?g0
 mov bl, aH
n1:   EQU  'G'
  times  3  nop
  int	0o21_0	; 35
