	Org   256
g0:  
.l1:  nop
n0:  equ   0h20  |  36	+	0X32
	MoV	['zb'],	di ; (g0.l1  - .l1)  //  101y
g?1:  
  .l1   MOV [byte di + (57)]	,	di

xChg   bx,	[BytE SI+BX	-(41)]
mov  ['M'  ^  34],  SI
MoV   cx  ,  ['fb']	; n0
mov  [dI+BP+((~(12  -  n0 % 9d  ^  (g?1  -g?1))&255))]  , di
  ; a comment, TIMES 0d2   db 0x3
 nop ; (20  <<  $00)
Mov	ax	,	[(((0y1101  -  n0*0x_4)+'Z')	^	0CH)]
