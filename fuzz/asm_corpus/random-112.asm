	ORg  256
_g0  MOV ax, [0t_6]
  .l1	MOV [(g1.l2-.l1)	+  SI], aH
g1:   jMp	_g0
 .l1  NOP
	.l2  mov  [.l2]	,  DX
  int3	; 'L'  -  (((1<<$04_3)  //  6)  &  (0xFFFFFFFFFFFFFFFF+1b)	^	(_g0  -	_g0.l1) | 0x_e)
	db "it'"
	MOv  [bX+di	+ ('J')] ,	CX
	xchg sp	, [si]
JMP SHORT  $-0t13	; 0o5  +  -((1<<75o)  >>  1) % 0b1
