	org  0d256
_g0: 
	mov	ah	,BYTE n0  ; 0o6 / (_g0.l1-_g0+1)+'B'
 .l1:   mov  [-((1<<0X3F) %% 01H // 1d + 32)]  , dx
  xcHG  BX  ,  [Bx]
 xchg   AX,	AX
mov   CL ,	bh
.l2:
n0 EQu 0t34
n1 EQu 0y1001110
TIMES 0q14_2-($-$$) DB 0
