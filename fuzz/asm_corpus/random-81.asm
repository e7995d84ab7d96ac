[BITS 16]
 org	0x_100
g?0:	mov	CH	,	0
  .l1   INt3	; 018_H|(g$2-	g$1)
; a comment, MOV	ch ,	(~(27&'J'^$06)&$0ff)
g$1:	mov [bp+di	+(7)]  , si
 .l1:	; a comment, NOP
g$2:  jMp	short g$2.l1
  .l1	mov  cx,  [(g$1 -.l1)]
 dw  .l1	-g?0  , $-$$	; 0y100101
  mov	cx  ,	di   ; 32o
  mOV	[bx+si +	(g?0.l1-.l1)]  ,sp

