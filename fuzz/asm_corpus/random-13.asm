 ORG   0t_256
USE16
g$0:  mOv ch  ,  Cl
tIMeS 3d	nop
n0:  equ g$0+0y_0
  mov	[(g$0-g$0)  +bp+si] ,  DH   ; (g$0	- g$0) - 0y_11001&'zb'  <<  3	>>	0
	jmp   short  g$0