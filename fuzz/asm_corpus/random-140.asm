  ORG 0d256
g$0   mov  [(~(17 & 04_h	+	-(0XB2  *  0q_1 % (g$0.l2-g$0.l2+1)))&377o)] ,cx
	MOv	cx	,  g$0.l1
.l1:   nop   ; 33	-	(~(-('hb'	/	03h | $020	>>	0x1) * 0d2)&$0ff)
	dw  g$0.l1 +	05h	,	g$0	- .l2, g$0.l2  -	.l1
 .l2:   dw g$0.l1  , .l1	-g$0.l1	, g$0.l2  -g$0
	TIMES  (($-$$)&  0X3)  NOP
  xcHg	[BX+SI	+ (7)] ,	AX
	MOV   ['ab']  , bx ; (~(-(-((1<<111101y) >> $00)	-	'S')&-('L'  |  20_q) / 0t6)&255d)
  mov	ah ,dh
