  ORG   256
g$0: 
	.l1 mov   dX	, cX
.l2: nop
n0: equ 0b101011	+	0h6
mov bh ,  bh
mov	cx	,  (0xFFFFFFFFFFFFFFFF+1d)
  JMP	short   $+0q_6
n1:  EQU   n0
_g1  xchg   Bx,	di
mov  ax ,  'ib'   ; n0
	times	(($-$$)	& 3)  nop   ; (('F'-0t36 ^ 35q^0t_39)*0y_0)
mov   AX  ,  $
mov   sp  , aX	; 'X'
; a comment, TimEs 3d nop
	NOp
  TimeS   (($-$$)  &0q_3)	nop

g2: jmp	short $+0t_1
	.l1:  mov   ax	,	[(0xFFFFFFFFFFFFFFFF+0b10)]
 JMp   short	.l2
  INT 0d195
	INT3
 .l2:   dw   .l1-_g1,	$-$$
	INT3	; "1z"
; a comment, mov   ch  ,  al
