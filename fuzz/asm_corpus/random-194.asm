CPU 8086
bits 16
org	0q_400
g0:  
	TimES   0x2 Nop
  mov [(n0) + bp+di]  ,	cx

TiMEs  1   DB 0X11+32  ; (~((g0.l2 - .l1)|(~(0d206^1001y)&$0ff) / 04H)&255d)|100100y & 0xd
 .l1: timEs  0h1   Db (0q23-02BH  |  0y1)	; -(0q25  >>  0X_3) %% 1q
.l2: nop
n0	EQU	(~(44d^'L'  +  ('W' - 0q_44))&0FFH)
n1 EQU 0h54
times 0o13-($-$$) db 0
