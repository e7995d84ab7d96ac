Org	0o400
g@0: 
	int 0x_ed
n0  eQU   $g1+0t1
  mov   AX  ,	[n0]
  MoV	sp	,[g@0	-g@0]
g1   mov	[byte BP	+ ($01_a)] ,	AX
  mov	bx  ,  'U'
  mov AL  , 0X3_8-37d