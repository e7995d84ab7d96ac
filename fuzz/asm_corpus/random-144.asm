	ORG  0y100000000
SEGMENT .text
?g0   xchg DX	, ax
JMP	short	?g0
 int3
	MoV   cx  ,?g0	+ 8	; -(n1<<0X3)
n0 EQU 11 - 'R' & 0t_2_9
  XCHG  Bp,  dx	; n0
n1:   equ $036
g?1:	TImeS   (($-$$)	&  0q__3)	nop
xchG	bp, [byte bp+di+ (0x_40)] ; n1
  moV	ax, ax	; 0x_e9
db  0y_11110  -  n0   ; (0b10111	-	0x20^188d//05h	&	'I')
 MOV	dh	,	Dh

  MOV  dl	,	bl
  JMP  SHORT   $-0y1011   ; -(-('R' + (0xFFFFFFFFFFFFFFFF+00H))	+	17*0x_0	+	(?g0  -  $g?1)	*	0d1)&n1  +  n1 ^ n1	&	n0^(~('S' * 0y100)&0o377)
?g2:  
 JMP	short   ?g0
tiMEs   0h0	nop
 xchg	[si+bx	+(n1)], BP
	INt 11011000y
	mov cx,  0X12  ; 33
	MOV CX,(~($020//2o)&255_d)  -  10 - 0CH // 0y_10 % 111b
  mov  [bP  +	(?g2-?g0)]  ,  dl
