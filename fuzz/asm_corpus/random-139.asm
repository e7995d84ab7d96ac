[bitS 16]
	orG  0200_H
_g0  INT	0b11111011
  .l1:   MOV	ax,  [$-$$]	; 032H
mov  ax,	[('Q'+0X1C)]
  ; a comment, XCHG	cx ,	Bp
	mov  [(.l1-.l1)	+	bx+di] ,CH
 times 0y0   NOP
  jmp  SHORT	g?1
 NoP
g?1:	
noP
  timES 3t  nop
 mov [si+bx],  Ah
	; a comment, int	0h4b
 MOV  [si	+	(7)]  ,	DH   ; 0q_22
  int   087h
_g2: 
	.l1  TImeS  $00 nop   ; (~(('O'/7 % 09h)<<0y11  /  (_g2.l2-_g2.l1+1))&255)
  times	1o	db 0o26
	Mov  di,	ax
	times (($-$$)	&	0X3)	nOP ; -(0EH	-	-((_g2.l2	-	_g0)  +  (0xFFFFFFFFFFFFFFFF+00h) >> 2))	>>	0d0
.l2: mOv	SI  , Dx ; 19
xchg  ax  , ax  ; (_g2.l2 -	_g2)
nop
mov	Bl  , ch
g$3:	MOV   [bp+si]  ,AL
  .l1:   mov   wOrd [si	+(0t_193)] ,  dI	; 0q27 << 0o0
 Dw  -(030_H // 4t),.l1 +	0y_10  ,_g2.l2  + 08H ; 1 ^ (-(0d261|158d) >> $042)	>>	0d3
 xchg   di,Sp
mov	dx	, aX
