 ORG  256d
section .text
g~0:  int   090h
MOV [byte DI+bP	+ (05BH)]	,  bL
g~1  MOV di  , si
.l1	; a comment, JMP   short   .l1
 mov  di,  si
n0 equ  g~1-g~0
	times	0X_0   nop
 jmP   short   .l1	; 01ch
  mov	AX	,[(~('L'	+	0q_240)&255_d)]  ; n0
times 52-($-$$) dB 0
