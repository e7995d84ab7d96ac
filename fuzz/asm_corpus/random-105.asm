[BITS 16]
g0:
  mov   cl	,	ah
n0:   EQU	43d
mov  AL,n0
 mov [g0	-  g0]	, bX
mov	DL ,  ch
	int   $05b
n1 equ 0d57