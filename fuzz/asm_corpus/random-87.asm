[ORG	0o40_0]
g$0  XChG	[BYTE (0t_4_2)	+ bp+si],bX
  MOv	si,	Ax
.l1:   nop
n0:	equ .l2-_g2.l1
	jmp	short   g$0
  DB  'a'  , 'a "'  ,(~(0x_9-0y_110011+-(7t|0X28))&0ffh)
; a comment, mov  DH	,	ch
  ; a comment, DW (0xFFFFFFFFFFFFFFFF+0y_10)  ,	'ab'
	xchg sp,dx
 .l2:   mov   [(.l1-.l2)  +di]  , bh
g#1: 
 .l1:   jmp   g#1.l2
MOV	DI,CX
 dw 'ab'	, .l2  -  .l2  , .l2 +0t_1 ; -(-((10d  *  03h) | 6  >>  10y) | "1z")
.l2:
_g2:
  .l1	mov  bx	,  _g2
  .l2: MOV  ah ,  cl	; 0x_8
