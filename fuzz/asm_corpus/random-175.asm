cpu 8086
org 0X100
?g0  TiMES  00H	NOP
	mov  [-((1<<64)	^	$021)]	,  sp
dw -(0b10011101 * 0o0)	,  g2.l1  ,$
	int   $020
g1:
  DW  g1,	g2.l1
	mov   AX,[35q]
  mOV	dx	, [(~(-((g1	- g2) %% 8d)  -  (0o73-(0y100111  <<  03H))	*	0d0)&255)]
 mov [byte (019H)+bx] ,  ax
nop  ; (0xFFFFFFFFFFFFFFFF+01h)
 TIMES (($-$$)	&3o)  nop
g2: 
  .l1:	mov  [di  + (7)]  ,  al  ; 114t %% 0b1
  times	2   nop
  NoP
  ; a comment, MOV   bx	, [$g1 -g2.l1]