CPU 8086
org 0y100000000
_g0:  
	mov  ax	,	[_g2.l1 +  8d]
MOv   bx	, si	; 012h
	xchg   BP,  [bx+di  +  (_g2-_g2)]
 mov [SI  - (_g2.l1-g@1.l1)] ,  DH ; (8t	/	0x9  ^  -(0y1010 % 0q_5) %% 7)
	moV   [(0xFFFFFFFFFFFFFFFF+$00)],di	; $00	-	(~(-((~((g@1.l2  -	g@1.l2) + 21_t)&255d)-$018)  *  3)&0d255)
XCHG	bx,ax
g@1:	xchg  ax,	ax
 .l1	dw   'ab'

	.l2:  noP	; 252d+'H'
  mov ch ,	0x_e^-(0d38  &  0d14)
	Dw   $-$$	, 01CH ; 0o151+0t_46  +  'O'	+	0x11f	^	447q
	xchg	[Bx +(_g2)],DI
  ; a comment, mov ax,  [$-$$]
 mov dx ,  [0o17]
 mov [di+bp + (0d16_7)],	cx
_g2:	
.l1:	INT3