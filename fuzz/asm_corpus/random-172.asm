[org   0d256]
uSe16
g#0  times  0d2	noP
.l1	db  'T'  , 'a "b'  ,  -(0x_23  -  32 - 0o66  |  39)
 mov	dx  ,.l1
 mov	ax	,	(1<<0b111100)
mov   [(.l1  -.l1) %% 7o],cx	; (g#0.l1	-.l1) + 2d + 0q4_3

  ; a comment, mov	AH ,	AH
jmp  $+0y10000
	MOv   ax  , g#0  -.l1	; (~("1z"	+	0d185	>>	2q)&0y_11111111) % 0o1

 db   "it",0t_44-57   ; 'V'
g@1:   mov   BH  ,	ch
  .l1	dw g@1- g#0.l1, $00  ; (~((~((~(0o33 ^ 0h6)&0o377)	*	1y)&25_5) % 0b100)&11111111y)
	; a comment, MOV	dx  ,	sp
	NOP
nop
	jmp	g#0.l1
