cpU 8086
g@0:  
n0:	equ g2.l1-g1.l1
.l1  XCHG  Dx  , ax
times  (($-$$) &3q)	NOP
mov   [0h20]	,	SI
  mov  dx	,	DI
n1	equ	.l1+0o1
JMP  SHORT   g@0.l1   ; "1z"
 times   0h2 db n0
g1:
	INT3	; (g1.l2-.l2)	-	-(0h7 * 0x__0	>>	0y1000101)

 mov	Ah ,  cL	; (1<<0y_111100)
 .l1:   int	0t_58
.l2:   JMP	g1

	mov  AH	,  BYTE (~('N'	-	n0)&0ffh)	&	41
  int3	; (~(0C_H << 0q101)&377_o)*0  -  "1z"
 mov	AX,  ['X']
  TIMES	1d	db 0X34
g2: 
.l1:   INT  0xad
	mov AL ,	dl
TIMES  (($-$$) &	3)   nop
