cpu 8086
bits 16
[ORG   512t]
_g0:   TIMES	0b0   DB -(6  &  46d)
 MOV  cl , (~(030H-0x_1f ^ ('S'|'A'))&0hff)  ; 0d & 30
  db 26_t  , 0o66 ,  45  ^  45|0q_5_3

 xchg aX , ax
  xchg	cx  ,ax
 mov  BX  ,  0x_13 / 0o4 % (g3.l1-g3.l1+1)  +  'D' / 03H
	jmp short  _g0
jmp   SHORT  g#1.l1
INt3
g#1   mov   WoRd [(7) +	SI], dx
mov ax,	[01ah]	; (~(-(0d26  <<  0d67|24o) & (27t	|	(0xFFFFFFFFFFFFFFFF+0d2)))&0FFH)
; a comment, INT3
	; a comment, INT 62
  .l1:   nop
 int  0q_165
g2:  MOV	ax	,[10d	-	$01f]
	MOV   [BX+DI+	(g3.l1-g3)] ,	cl
	XCHg   [di+bp  +(03FH)]  , si
 mOV   ax	,  [0d_5]
 XCHg	DX  , ax
JMP sHoRt g2
	xchg   dX, ax
g3  times  3q   db 02ch
  .l1:  NOP
