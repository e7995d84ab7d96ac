	org   0h100
g$0:
; a comment, mov  cl	,0d5_8	&	14-(~('Q'	^	44o)&0q_377)

  DW  0aa_h, g1.l1+	7d,	'ab'   ; (g$0	-  g1)
	db   21
g1   mOV	di, SP
.l1:  nop
.l2:
tIMes 044H-($-$$) db 0
