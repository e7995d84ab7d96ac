g0  jmp	SHORT  $+$09
	mOv  di ,	sp
.l1:   DB  "i" ,  0X9	^	0t_13 , + '7', 0h10
	jmp   short	g0.l1   ; $0f
.l2:  NOP
n0:   EqU	(~(0x_f+036H + 0h3_3)&0x_ff)
  ; a comment, XCHG	AX	,  Dx
Mov  dl  , 'Y'	; 'U'*0X1 - 0q40^'H'|227	//	3 % 08h
	Mov   BH  , dl ; (~(n0  ^  (g0  -	g0.l2))&0x_ff)
JMP  short   g0
