[OrG  400q]
?g0: 
	db  0q_5_1
 TIMES (($-$$)  & 03H)  NOP
NOP
; a comment, DB	+ '1',	0d39
 Xchg	[si	- (?g0)],  bx
g@1 NOP
	.l1:   mov   AX  ,	wOrD $
  int 11011111b   ; 'X'  ^  (g@1.l1-g@1.l1)  |  0q_67/0d8	^	0d3
 db   "i" ,  0b111	+	n0 + n0,(~('M' - 'A')&0FFH)|0CH
.l2:
n0 equ 0y_100010
n1 EQU 22
