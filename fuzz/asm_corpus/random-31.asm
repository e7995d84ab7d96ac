oRG 0q_400
g?0  times   3  DB (~(n0 & n0  &  n0)&0FFH)
 mov   dh  ,	'V'
n0 equ 0X36
  .l1:   tiMes   03h	NOp
.l2:
g1:
DW  'ab'
 xChG   cx  ,	ax
	mov SI	,dx
  ; a comment, XCHG	ax,cx
 mov	[bx+di  - (g1-g1)] ,  AX

	NOP