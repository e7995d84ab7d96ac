orG   0x100
_g0 times   0h0   nop
  db	'a "'  ,  -($020 ^ (~(0he  -  'G')&0t_255))	,  0ah
  Int3

	xchg   bp ,	SI
 ; a comment, int	0d52

g$1: int 39d
	.l1:	TIMES	(($-$$)  &11b)   Nop
int   0d_0
 ; a comment, db  'V' - 28  |  2	,  'a'
	MOV BH,	$010
 MOV ch  ,BYTE 0y110111	+	0o51-0q_1 | 0h35
 .l2:	mov	[SI+ (g$1.l2-_g0)],ah

	; a comment, MOV   dl  ,  0b101
g2:
	JMP  SHORT  g3.l1
	mov	[SI+BX  - (g3)] , SI
  mov CH	,-(0t3  |  0t29) + 7o	^	0q_34
g3: 
 jmp	short   g$1.l1
	xchg bx ,  [si+bx  +  (13d  -  -(0x_21  >>  3)	<<	0d1	+	(~(0t_14  ^  (~(-((0xFFFFFFFFFFFFFFFF+0q0) %% 0t7) + 9d/5q)&0hff))&25_5))]	; 235o
  .l1 DW  .l1, 'ab'
; a comment, times	3   Db 28
	NOP
 MOV	cx,  DI
 ; a comment, jmp	g3
