cpu 8086
 org  512t
g0 jmp	SHORT  g?3.l1
 dB	0q_10,  'a "b','a "b"'
  times   3q   DB 0x_2 + 24
  int  3q
	moV	bx  ,_g2.l1
	MOV	DX, g0.l2
 XCHG [dI+bp]	,  BX	; -(0y100001&0t7 %% 0h9)
.l2:
.l1:
?g1	XchG dx, ax
XCHG	bx ,	AX
  MOV [bx] ,  dx
jmp	_g2
 mov	[BX	-  (_g2.l1)] , bp
  mov	Di	,dx
_g2:	
 .l1:	xchg   dx,	[BP+DI  +  (14t)]
  mOV   [si+bx	+ (0X20)]	, DH
 .l2: MoV	ax, [49d]

 MOv  word [((435q	-	"1z"))+	Bp+Di]	,  bp
g?3: 
DB  0X25
	moV	bx	, woRd .l1
  .l1:  XCHg ax , bx
  .l2  dw 'ab'
	mov DH ,BH
 jmp  _g2
MOV	dx  ,  [0o66]
