_g0:   int3
 .l1:	; a comment, int3
 .l2: MoV	[(0XA) + bx+di]	,	Bp
; a comment, XCHg [SI]	,CX
 mov AX,	[.l2] ; 0X_3
_g1:  XChg	dx,  ax
	.l1:   DB	55  +  (55o	+	26)
	TIMES	2   NoP
  jmp   short   $+0h_5
	int3
  TIMES   0b   nop	; 35d

  mOv  AX, [.l1 - g$2.l1]	; (0xFFFFFFFFFFFFFFFF+0t) | 'Z' - 03h
g$2   TIMES (($-$$)	&  0y11)	nop
	db	(~(0hd-20q^05H)&255), "it"
Times   (($-$$)&	0o3)  nop
  .l1:   ; a comment, mov	dl	,  bl
jmp   sHoRt  _g1
	MOV	bx  ,  [266]
 ; a comment, mov	ax	,	[01_h]
TIMES 5-($-$$) db 0
