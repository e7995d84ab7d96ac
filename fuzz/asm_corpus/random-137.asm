[org	256]
g0  mov  dl	, dh
	MOV ax	, [1110111y]
db	0x28  -  029H  ,	20o , (~(0d28	+	019H)&0y_11111111), ('Y'  +  0y10111  -  67o)
	mov   ax  ,	[g0]
JMP g0.l1  ; 0x_f
 .l1:	times	(($-$$)  &3)	nop
.l2:
g#1:
 XCHG ax  ,  dx
 .l1:	mOV	[bp+di  +	(.l1)],  aX   ; 'eb' * 0y11
g2:
  mOv bl,CH   ; (01bh  -  0q_47 / 0x_4)
	NOP  ; 16
