ORG 256
section .text
g0   int3
.l1:  NOP
n0:	EQU .l1-.l1
n1 EQU  $g0+1
 Xchg   dI  ,	di
 TIMES	$03	db 50	; 0t_4
g?1   MOV	WOrd [((g?1.l1	- g?1.l1))	+  bp+si]	,  aX
	jmp	g2.l1
  MoV [(19d	&	212-0t4 + -((g0-.l1) %% (.l1-g?1+1)))]	, DI

.l1:
g2: 
db  0q32  -  0X3_6	-	0q_64 ^ 'Z'	; n0
  INt   212
NOp
.l1: TIMES	00H   DB n1
.l2 ; a comment, db   (~(-(n1 | $0d)-'R'	-	'T')&0FFH) ,	'a "b'
  mov   bp,  [g2.l1 +  09H]  ; (g2  - g2.l1)	*	0x_1 + (g0.l1  -	g2.l2)	+	(1<<0d64)	+	(-(0b1001	*	$00) %% 01_h)	|	6q / (g0.l1-g?1)
