	org   0q_400
g0:
.l1	NoP
n0: equ	'W'	&	04h	|	0xf
  ; a comment, int   0XD_A
  dw  .l1  ,	'ab'
	mov  si	,  DI
 int3
db   'V'  ,0o6^-(0b1000	-	0q_45)  , n0 - 0o7 + n0  +  43,  6

 TIMES	2	dB (~(n0+n0)&0XFF) ; 01ah
	jmp SHORT .l1   ; 38
g?1:	Jmp	$-11o
iNt3	; 0X4 %% 0q_11
  XCHG  [di + (0t_4)]  ,  AX  ; (~(23 %% 2o)&0XFF)
.l1:	mov   ah  ,  0q13  -  n0 | n0
.l2: