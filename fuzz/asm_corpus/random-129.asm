  org	0o400
g0	JMP   g#1.l1
  mov   cx,  [((.l1-  g0)	//	08h  //  0y101)]
  .l1:	; a comment, MOV AX ,  [g#1.l1 -g0.l1]
	mov	[(28t / 0X6 & 'V')]	, bx	; -(0d1_6	/	(.l1-g0+1))
g#1	xchg   [bx+si	+	(g0.l1)]  ,  si
	NOP   ; n1  -  -('jb'  /  7t)	|	190	&	n1 %% 04h
	xchg	[di+bp+  ((n0  //  0t_6))],bp	; -((~(10d  &  (0xFFFFFFFFFFFFFFFF+1)&(g#1.l2	-.l1))&0t255)-'S'	|	(21o+n0)  //  6)
  .l1: mov  cx, [14]
.l2:
g2:  nop
	dB   (n0|101100y)	+	(15	&	18t) ,	-(0d2_0  +  111y) + 0o1-n1,42 | 'R'  ^  n1-019h
  times   (($-$$) &  0x3)	NOP
n0:	equ  0b1011
n1 EQU 03fh