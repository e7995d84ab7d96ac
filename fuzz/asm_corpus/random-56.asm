bits 16
org	256d
[cPU 8086]
?g0:  mov	Cx ,  g@1.l2  +11q
  XChg	AX,AX
	mov	bl  ,  byte (0h16  +  0b111011)
	MoV	DH  ,CL
	times   0   noP

 mov CX  , g@1.l1
 MOV	[-((~('yb'  +  0d1)&0XFF)	>>	0)  <<  0x3 * 0x_4]	,BX
g@1:
JMp  SHORT	g2  ; "1z"
xchg	ax,dx

 XCHG	AX,  cX   ; 097H
mov   Cx , [0hb_f]  ; ((.l2-g@1.l1)	/	$07)
MOV   dx	,  WoRd 0y_1101	; 0X5
.l1:	; a comment, XCHG	[SI+BX	+	(?g0-.l2)]  , bx
 .l2:	; a comment, MoV  [09H],	DX
 TIMES	(($-$$)	&0b11)  nop

g2	mOv	[bytE si+bx	+	(36o)] ,bl
MOv	BX , [g@1.l1]
