	oRg 0d256
use16
g#0: XCHG	AX	,cx
jmp short  $+19_t
  times   2 nop
  .l1:   ; a comment, mov	BL,0o11	^	-(0o4 & 0x4)
.l2:
?g1   mov   BH	, bYtE 0q64 | 'H' + 'C'+22q
	.l1:	MOV  DH  ,	bYTe 'Y'
 .l2:	int3   ; 0o142
 TImEs (($-$$)  &	3)  NoP	; (g#0.l2 - g$2) %% 0x3
	xCHg sp	,	BX
  mov [0q_2] ,SP	; 71
	mov  [104 - 'G' % 1o | 014h^27]	, BX   ; (~(0b1100>>0X1)&0XFF)
DW  (0X16 % 9)
  timES 0h2	db 24q
g$2: 
TIMES (($-$$)&  3)	nop
	mov  AX,  [(1<<68)]
 MOV DI  , ["1z"+0X12]	; 0b100010111
dw 'ab' ,g#0  ,	g#0.l1  +0x_4
  XchG	[dI]	,AX  ; 2
