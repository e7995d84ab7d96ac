BiTS 16
org	0t_256
g@0: xchg AX,bx
	.l1:   mov  [si+bx	-	(.l1-g@0.l1)]  ,dx   ; n0
  mov  AX  ,  [g@0]
  mov	cl	,$01_3
  INT3 ; 0o211
; a comment, mov [(~(((0xFFFFFFFFFFFFFFFF+0d)^n0 %% 0t_7+n1)*0y_11)&255)]	,bx
n0 equ 0x2c
n1 EQU 0h49
