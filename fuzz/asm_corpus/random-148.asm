cPu 8086
	org 0h100
SECTION .text
g#0  MOV	DX  ,  g@1.l1
  .l1:  NOp  ; 0t12  -  (~(((5 %% 08H)+'mb')  /  0y100)&0XFF)
	xchg	Dx,	bP
 mov  [bp+di	+ (n0)] ,	bl
g@1   MOV	bx,[36]
MOV	[(1101y	/	0h5  *  0t_3)], bx
.l2:
.l1:
n0 eQu 55
n1 equ 88t
