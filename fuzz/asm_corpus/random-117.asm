	OrG  0100H
g~0:   xchg   DI,si
 mov	DL  , ch
 .l1   mOv  AL  ,bl

MOV	[(.l2-  g~0.l1)] ,Bp
 .l2:	jmp  short   g~0.l2
	jmp	short	$+$012
MOV BP  ,["1z"  |  33o  //  (g~0.l2-g~0.l2+1)	//	3o << 0d1]
  mov   [0X9],cx
g@1:	DW   'ab' ,-((~(1d<<$02>>0X3)&0t_255)	<<	0X43 << 0q_1)	,g~0.l2
	times   0o2  db 32
MOV	AX  ,  [g@1]
xchg   BX, DX  ; 21
nop
