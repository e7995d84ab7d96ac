  oRg  0t_256
SeGMeNT .text
g0 jmp SHORT  g0
  mov  [(8	^	'K' %% (g0-g0+1))	+ Si]  ,  Bp
  moV	bx  , $-$$
 XCHG	AX	,	bx
  MOV   dX ,  ax
 mov	ax  ,	[g0]
