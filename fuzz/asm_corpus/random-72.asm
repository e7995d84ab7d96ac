org  0q_400
g#0:	xchg	DX , si
 .l1: int3
	.l2  XCHG   [(g#0.l1-g1)  +  Si+bx] , bp
 ; a comment, TImes  (($-$$)	& 11b)   nop
 mov   ax ,[(118+(g#0  -  g#0.l2))]
  MOv	DL, Dl
g1:	
  MOV Cx  ,  [-((~(0d34/1d	^	'zb' %% 5)&377o) %% (g#0.l1-g1+1) // $09)]
JMP	$-0h0
  .l1:   INT3
 MoV  DX ,	24
  jmp	short  $-1