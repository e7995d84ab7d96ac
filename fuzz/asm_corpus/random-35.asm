org 0y100000000
g$0:	
  MoV	sp	, [((0xFFFFFFFFFFFFFFFF+0t2)  -  (g1- .l1)	>>	0b0	^	0o5 >> 044h - (0xFFFFFFFFFFFFFFFF+2)	*	1)]
.l1:	; a comment, int3
	mov  [g1	+ 05H]	,si
jmp  .l2
  .l2: mov  ax	,	[0x8]   ; 0x_1_7
mov	[$-$$],BP
	NOP
g1:	
	.l1:  mov   CL,0b111
	mov  cx ,	aX
 MOV  al,55	^	'E' ^ 013h
