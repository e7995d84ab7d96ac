BITS 16
ORG  0q_400
g@0:	jmp   $-2
	xCHg dx ,ax
n0:	EQU   $05
; a comment, times	(($-$$)	& 03h)  NOp
	xchg   DX ,	aX  ; 0y_11010	|	n0 << 0q0 & 0o25
  times	0x3 DB n0
; a comment, mov  Bx ,  g@0+ 09H
  int   0h5
  DB   'B'

g~1:	int   0XBE
mov  [di+Bp]  ,  Bp ; (1<<0d68)
n1: equ   45
 TIMeS   1	NOP ; (0x25	*	0*4d+0eh  *  2)
	mov	[(~('eb'&0b100011 - n1 %% 0x6)&0xff)  +  0q40] ,Cx
	times  10y  db 'J'
