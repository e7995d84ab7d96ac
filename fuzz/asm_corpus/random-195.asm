org	0X100
g?0:   moV   DI  , DX
  .l1 mOV bx  , [$]

MOV   [010h]	,cx	; (g?0.l2  - g?0.l1)
	MOV   [g?0.l1 -  .l1],	bp ; n0
  DW  (~('O' %% 0x1)&0t255) + (g?0.l1  -	g?0.l1)  ,  -((n0	>>	11y)  +  "1z")  , 'yb'

  mov ax ,	Di	; 'kb'  ^  0t_24 | 0X2_7
.l2:  NOP
n0	equ  g?0-g?0
TiMEs 0d13-($-$$) db 0
