cpu 8086
[bitS 16]
  Org	256
g@0:  mov   bh ,AL
.l1:	jmp   short	g2
  mov ax,[(0xFFFFFFFFFFFFFFFF+0y10)]
n0: equ	g@0-.l1
?g1: 
 .l1:	mov  SI  ,sp
g2: times	1y	DB (~(n0	^	n0)&0hff)
	MOv  AX  , [(0xFFFFFFFFFFFFFFFF+0t_1) ^ (g@0.l1-g@0)&-(0o3_1	>>	1)]
 mov  [di+bp], bh ; 0X54+13_2
	xchg	AX,	ax