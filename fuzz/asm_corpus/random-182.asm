BITS 16
  org	$010_0
g0:   mov   ax , ["1z"]
	nop
  mov	dH  ,	n1

	.l1:   TIMES 0d   DB (~(31 - 'S' + 0x2c)&255)
	jmp   SHORT  $+1
 mov	[.l1+0t2]	,  di
g1:  mov	bx  ,	cx
.l1:   nop
n0: eQu  52_o|46^04_h
 mOV word [(g0)	+bp+di]	,	di
times 1	db 'H'	|	5 - n0	+	5q ; 0XBA  ^  0q_37 >> 1y
  mov	DH ,  cl
 MOV  [di+bp	+(g0)] ,	dh
  xchg   DI , DI
 nop
n1: EQu 29_d  ^  026H
