	oRG	0t256
_g0:  
 tIMES	0q_1	NOP
	.l1:  xchg  [(g#1.l1-.l1)+ SI+BX]  , di	; 0o40
  Nop

xchg   SI	,  sp
	NOP
g#1:	mov  dx  ,[.l2]
db  "it's",  0x4 - (~('A'&46d)&255)
.l2:
.l1:
tIMes 0xc3-($-$$) db 0
