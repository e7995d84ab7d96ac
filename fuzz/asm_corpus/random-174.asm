  org 0t256
Use16
g0: 
	; a comment, mov	SI ,Bp
  xchg   bP, SP
  mov	al, 0o67
 MOV  [017h] ,  DI
mov   AX ,  [0he]	; (0127h >> 0X41  &  (3-0d29 << 3 * 0x1))
  xchg   [byte ($06f)+bx+di] ,	bx
g1	mov	[(g1.l1) + bp+di]  , CL
	DB	"it's"  ,	0h19

 .l1 nop	; "1z"
 mov  [bx], BH	; 'W' - 0hc ^ 0d28	>>	2d  +  0h10d  +  0d25|24d	+	-(-(0x27  /  (.l1-.l1)	-	24_8/3)  |  (1<<0t62)  -  08H)
  times  $02	DB 22
