BITS 16
  org	0q40_0
g?0:	
MOV  [$-$$]  ,  di
 mov	cx	, -(62	+	(~(71o  /  0X_3)&255) & 24o	<<	62 - n0)
mov   [-((0xFFFFFFFFFFFFFFFF+0h_2) + (~(0q34	<<	0h0+(~(0h10_6 %% 0q_11)&0b11111111))&0y_11111111))	/	0x_1]	,dx
	MOV	si ,  Cx
	jMP  sHOrT  g$1	; (0X10	<<	0o2)
g$1:
 ; a comment, jmp	short   $g$1
.l1:	mov bp, [(.l1  - g$1.l1)]
	int   0o241  ; 0o260 | (0xFFFFFFFFFFFFFFFF+2d)
n0:  equ ($038 | 11011y)  ^  0b101111
  mov	bx,  word ((~(n0	>>	0o104  <<  03H<<1o)&0FF_H) >> 69t)   ; 1o
	MOV   ax  ,'I'
g2  int3
 dB	"i" ,	"i"
