[CPU 8086]
_g0:  
  TIMES  (($-$$)&	03H)   nop
 ; a comment, mov  BL , dl
	int3
  XCHG   AX ,	aX
n0	equ g@1.l1+1
	; a comment, mOV  [(0y100110^n0)]	, di
	Mov	ax,  [0x13  -  90|(1<<0b1000000)  +  (g#2.l2  -	g#2)<<$02]	; ('R' // 0o6)
g@1: int3
.l1:   mov  BH  ,byte (~((0t_28 - 30)	-	'A')&11111111b)
 mov	bX ,	['lb']   ; n0 %% (g#2-.l2)
	.l2: times  (($-$$)&  3d)   NOP  ; (.l2  -g#2)
g#2:	
  .l1:  MoV   CX  ,dx
.l2:
