[bits 16]
 oRG	0h100
g#0: MoV BX  , 024H  -  2t
 mov	DI	,dx
.l2:
.l1:
_g1:
.l1:  NOP
n0:   equ 0y110010
	XChG   AX	,dx
.l2:
g2   MOV	ah , cl
  moV ax, [0x21 << 03eh]
mov   BP,  dx
	jmp	sHoRt	_g1.l2
