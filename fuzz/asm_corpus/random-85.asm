cpu 8086
BITS 16
[orG   256]
SEgMENT .text
g0:  
 DW 'B'

	XCHG  cx,	[(g0-g?1.l1) + bp+di]
 mOV	[word BP+SI+	(7)]	, dh
 mov	[(~(-(0x_1_d  >>  3	&	0X1E  +  33)  //  0y_1)&255_d)],  sp
 xchg   ax , [bx+(33)]   ; (~(11y	>>	3t	|	($g0	-  g?1)-39_d >> 1000100b+-((0xFFFFFFFFFFFFFFFF+0d)-023H))&0b11111111)
 moV	si ,	BP
g?1 mov  dl,  cL
  int   213   ; 3
	.l1   mov   dx	, .l1- g0
  xcHG [((~(0t39  &  0y_100101011)&255) % 0x1|(1<<03FH))+  DI],  dx  ; -(-(((g?1.l1	-.l1)  &  0t29)  -  'V') % 0y1000)
	mov	cx, BX
MOV	BX  ,  [$]
MOV	[bp+di  +  (.l1)],bh
mov   [(0x22	&	0X18 %% 6	-	0h15  |  (.l1 -	g?1.l1) // 8)]  , SI
  TIMES	0d1  DB 'N'	; 23
