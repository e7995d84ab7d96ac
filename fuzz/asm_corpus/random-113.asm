g#0:
 .l1: INT 140o
  times	0d3 nop

  MOV	aX ,	[0X24	/	(.l1-.l1) >> 0h3]  ; -((.l2-g?1)^-((g#0  -	.l2)//0X6)*$01)	>>	$01
.l2:
g?1:   mov   AX,[.l1	-.l1]
 .l1 ; a comment, NOP
n0	EQU   .l1-.l1
 jmp	$-12o
  moV ['nb']  ,  cX
	jmp   g?1.l1	; 100100y
mov  [Bp+DI]	, DX

mov   SI  ,  [0h1]   ; "1z"	^	(~((~($0f+(g?1-  .l1))&0xff)&((1<<67t)  >>  00h))&377o)	/	0d6
