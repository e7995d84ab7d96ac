[BITS 16]
section .text
g#0: xchg	[(7)	+bx+di]  ,sP
.l1:	xcHg aX  ,	bx
JMP g@2.l1
 mov  DX ,	sp
 DB	40	,  21^'Q' & 0
 jMp	short g@2.l1
.l2:
g~1  times	(($-$$)& 3t)	nop
  dw   'Q',  .l1	-	g#0.l2 ; 0o35
  .l1: moV  [SI+BX  +(0y_10000100)] ,	si ; $09
  .l2:  MOv   [Si+Bx] ,  AL
	DW $-$$	,  'ab', g@2.l1
	mov bx  , g~1.l2 +	6d
	MOV  [-("1z" ^ (~(0t20  *  0X2)&0ff_h) >> 2q  +  0o17)]	,	si
g@2:   dw	g@2.l1-	g#0  ,  $-$$  ,	14
MOV  ax,  bp   ; ('zb'//(.l2-g@2.l2))
.l2:
.l1:
