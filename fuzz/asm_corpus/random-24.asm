sEgmENt .text
g0: 
  mov   [$]  ,  BX
 MOV  ax	, [g@1]

MOV  bp ,	sp
	TIMES	0X2	db 0q_65
XChg [(g@1-g@1)+	DI], di
mov	dx ,  word $  ; 'N'
	times   (($-$$)  &0o3)	Nop	; 0d257
g@1	dw	g0
MoV	[$g@1], dx  ; (g0	-g@1)
tImEs 156_o-($-$$) DB 0
