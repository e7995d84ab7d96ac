SEGMENT .text
g0:	jmp ?g1.l1
	; a comment, mov	Dx , [(0t38 ^ 'M'+023h  >>  1o) %% 0x6]

int   0d150  ; (1<<75q)
; a comment, MOV [(g2.l2-?g1)+	bx+di]	,ch
	int 0d191
?g1 int3
 XCHG	ax ,  DX   ; 0xa
 Mov ah  ,	al
	.l1:	xchg [word BP+SI+  (-('D'	^	0b10100))] ,bx
 .l2: int3
	nop ; 'pb'  /  0y_111
	TIMES   0X2	db 48 - 11000b
g2:  JMP	?g1.l1
  .l1	; a comment, mov   [BYTE (0t94)	+Di]  , bp
.l2: nop
 TIMES  0t1  NOp
