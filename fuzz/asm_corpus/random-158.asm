CPU 8086
  ORG	0h100
g0: 
.l1:	nop
.l2:  int  020H
 mOv  dx, g0.l2  +0x_0  ; 0o10
MOV   Si	,[$]
	jmp  g0
INT	0e2h
 mov dx	,dx
Mov  dh,	al
g#1:	tiMEs  (($-$$)  &	03H)  nop
int3
MOV [si+bx+	($g0)] ,  al
  mov	AX,[$g0]
 DB   0o33,56d,	'a "b'
 moV	al  ,byte 0y_10
; a comment, int3
  int3
	mov   DX	,  dx  ; 0XD9
