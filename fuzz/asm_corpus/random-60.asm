	org	256
_g0:	xchg	si	,  SP
  MOV [(g2.l1)  + si], bh
  .l1:  iNT3
jmp   sHoRT   _g0.l1
g#1: MOV  WORD [bx  - (n0)], sp
.l1: nOP
n0	equ	(~('V'	-	30&0b10)&0q377)
 MOV   [WORD si]	,aH
 dw  -(-(0d276 - ('Y'	&	5d)>>0y_10)-(~(0d26+(~('G'  -  (1<<65))&0hff)	/	(.l1-g2+1))&0t255)), 20
n1   EQU	n0 + 55_o  +  'G'
g2:  INT	0x_c
 times  0x1	nop
  mov  [word Bp+di], Ch
	.l1:   INT  06dh
 xchg   Cx, BX ; (.l1  -  g#1)
	; a comment, MOV   AX ,	[6]
  db   51,	n0 | 0o6_1	+	'L',  0o15
	; a comment, Mov BX  ,word _g0.l1
TIMES 0X2B-($-$$) DB 0
