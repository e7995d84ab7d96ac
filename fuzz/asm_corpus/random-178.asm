g@0:
	xchg	DX ,AX
 .l1:  JMP g1.l2   ; 11111y  -  -(8d	>>	3)	/	0q_2--(n0 | 'W'^0o6 %% 0d4)
	; a comment, noP
 .l2	mOV	si	,cX
nop
 mov   dx,  ax
n0: EQU	.l2-?g3.l1
g1:  times	2 db 0t41
  .l1:   xCHG  [word BX+DI  + (n1)],	di
n1: equ   g1.l2+0x1
 .l2: InT   0b10100001

g?2:  Jmp	short  $+7d
 times   02H  db 036H	; (g@0.l1-  g1.l1)
?g3:
 mov	cl,ah
  xCHg	SI,  [(g?2-.l1)+ Bp+DI]
dW g1.l2  -	?g3.l1
 .l1:	Xchg	SP  , [byte si+bx+	(81d)]
  MOV	bl, 0d27
 XCHG si,	DX
	mov  CH	,56_o
