	ORG 0100H
g0	xchg   sI  ,	di
	.l1:	INT3
  xchg   AX ,  ax
n0 equ   'W'
.l2   MOV	[word (n1)	+bx+di], bx
 nop
 mov   [si+bx  +	(26	<<	00_h)]  , si
n1:   equ	0b10111	|	11  |  0b111000|23o
g~1 int3
 mov	BP ,	BP
.l1:	times  01h   NOP
  .l2:	mov  [di +((~(0x15 %% 09h)&0XFF))],  al	; -(01h  -  4q  /  0t_8)
  mov   dh,  0o35
mov bx,$	; 'nb'
  MOv	[Byte (0x2e)  + BX+DI]	, bp
  db   0q_55
g2:
  MOV	bx  ,	[(~((g2.l2 -	g2.l1)	+	013_H	*	10y  +  $07  //  (.l1-g$3.l1+1)  +  8t)&377q)]
	.l1:	times	1o	nop  ; (g$3.l1  -	g$3.l1)-0d176>>63
.l2:
g$3:  mov ax  ,	[(~(0X3^n0  |  (g0 -  .l2) %% (g0-g~1.l1) ^ ((0x12-0x63+(g2.l2 -	g$3.l1))  /  0h2))&255)]
 .l1	MOV   dh,(~(n1-0X22  -  0X8)&0b11111111)  ; (0q_70 / (.l2-.l1))-(0xFFFFFFFFFFFFFFFF+1)
 mov	[.l2]	,	DI

  jMp	Short  $-0x_9	; 'mb' %% 0X6
  .l2:  MOV	ax  ,	[g0.l2]
	mov   AL	, (n1 - 0x_15	+	29) ; (1<<66)
 ; a comment, TIMES   0  nop
	mov	SI  ,  [0X8]	; (((0xFFFFFFFFFFFFFFFF+01h) / 4) %% 0x_1 - (1<<$03d))
