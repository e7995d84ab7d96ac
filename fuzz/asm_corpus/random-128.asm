bits 16
org 0y_100000000
use16
_g0   MOV   AX	,(~(n0 %% 07H	^	(0EEH >> 00h)	+	$01_4>>2o	|	0hb_0)&255t)
n0	equ 0EH	|	'J'-'F'
  .l1:  xchg	[byte bp +	(07DH)]  ,	AX
.l2  Nop
n1	EqU  0x_1a+0t7 & 51
	MOV  DX	,  (-(-(-(0x12 + n1) - $0104)	+	-((_g0.l1 -_g0.l2) %% (_g0.l2-.l1))	<<	03H)  ^  -(0t_1 % 5))
 XCHG	BX  , bX
	mov  [n1],  Sp
	xchg  DI	,  DI
mov	bX,  DI
