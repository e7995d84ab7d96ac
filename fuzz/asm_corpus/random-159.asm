[Org 256]
g0:	nop
  db  "it's;"  , $0_7	, -(0x8	&	51d	+	'Y'	-	'D')  ,0q__3	; (-('wb' << 0t3)  ^  'D')
 .l1   int3
 ; a comment, xCHG   BX  , AX
 ; a comment, mov [SI  +  ((~(0q_3  +  'bb')&0FFH))]  , bp
.l2:
_g1: 
	.l1:	; a comment, MOV ah ,	byTe 0x10
  Mov	[bp+si]	,dx
  int3
	nop
  xchg	[bp+DI  -(0x_25 % 0t8^"1z"  //  5d	+	-((g0.l1  -g0.l1)  |  (g0  -g0.l2))  &  (0xFFFFFFFFFFFFFFFF+2)  ^  10111y	/	0y_101)]  ,CX
	xChG [((17q  >>  0d0)) + SI+BX] , SI
  timeS   2   db 0h2b
	Xchg  ax ,aX
g2:  mov al  ,	(0y_1110	+	$019)  |  0x2e
.l1: jmp	sHoRT g2.l1
  mov bl,	dh
	dw	$-$$
	noP
; a comment, TIMes 0q_3   nop

	times   (($-$$)  & 0b11) NoP   ; (g0  -g2)
times   0x1  NOp	; 43q
