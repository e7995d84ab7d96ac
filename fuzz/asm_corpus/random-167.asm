[ORG	0x100]
g$0:  
 .l1:  TIMES  1d   db 0d59-02FH
	TImEs	10b	nop   ; 016H
  TimeS  3  noP
mov  ax , [n0]
mov	ah  ,	n0   ; $0102  <<  0o1 - (1<<0X40) // 07H  |  0X19&(g$3  -g$3)+(~(((1<<63)	*	0h3)  &  n0)&255)
 nop	; (.l1- g$1) / 0h_6
 XCHG	CX ,DI
JMP   .l1
g$1   mov   CX, word $-$$
n0:	EQU  12
 MOV	[g$3 +  0q7] ,  dx

 TIMES	0X0  NOP
 db 'U'  +  n0	+	59	, 10_t	, "it's"
 XCHG Dx , DI
_g2:	MOV	ax	, DX
; a comment, mov	dh ,	BL
	.l1:   XCHG	di	,	[(.l1)	+  di]
	XCHG	[(0hd7)  +	bx]	,	dx
g$3	times   0x0   DB 0o7
 mov	[WORD Di+Bp] ,	CL
	dw  g$3	+0b111	,$-$$, _g2.l1
  XCHG  [di+ (g$1-_g2.l1)] ,  bp
  ; a comment, mov	ax ,	[0xfd  <<  03h	+	'mb']
	mov AX, ['W']

  xchg	[si+bx  -(n0)]	,  sp
