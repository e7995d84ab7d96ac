g@0	MOV  ["1z"]  ,	di
 .l1 ; a comment, mov	DH  ,48+0h23
n0	EQU .l2-$g@0
n1:	equ  $g@0-g@0
.l2:
g1 MOV	al, bh
  mov cx  , [(g1 - g@0)  >>  0h0//8]
nop   ; (~(n0  <<  1d)&0FFH)
MOV [$]	,  sp
jmp	$-21o
  ; a comment, iNt3
  xchg   [(11101101b)	+bp+di]	,bp
  DW 11q % 0h8,-(0h1f	*	3o)
mov  [BYTE BP  +(076_h)],  bh
