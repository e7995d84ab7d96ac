g0:	
 .l1   xChG  bx  , AX ; 0X21 %% $04
  jmp  short   g0.l1
 MOV  BP,  [.l1-  g0]
  int3
  mov	dx	,  .l1
  int 0d16_0
jmp	g$1
	dw $-$$, 'ab'	,  (g0.l1	- .l1)
g$1:  
  xchg si  ,[(7) + bp]	; 015H
jMp short   $g$1   ; $05 // 0y_100
  XCHG   cx , AX
	xchg	[byte (0X43) +bx],  BP
	MOV	[0b1h] , DI
 xchg	cx,  sp
INT	0y_11001100
  MOV  [bp-(7)]  ,  CX