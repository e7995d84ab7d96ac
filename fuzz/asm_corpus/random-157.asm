BITS 16
 ORG	0t_256
g~0   mov	DI  ,	SP
mov   CL  ,	0x_1_e
  times	03H NOP	; (0xFFFFFFFFFFFFFFFF+0t_0)
