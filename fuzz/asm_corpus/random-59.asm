CPU 8086
BITs 16
  org	0100h
section .text
?g0: 
	DW  $?g0	- g#2.l1	,	125, $
	dw   (~(n0-267	+	0X2_7	/	(g#2-g#2.l2+1)|n0)&$0ff) ,'ab'
n0	eQU  0X39
	Mov   BX	,	[('Y'	-	36)-n0]
	mOv  CH ,ch
  mOV  CH,10
 JMP  g#2.l2
g~1:	
 XCHG   si  ,	[BX+DI+  (n0)]	; n0 + 'F'
 MOv	DX ,di
	; a comment, DB 021h  ,  (0X2C - 0x_20&'H')

  mov   di,[((n0 - 0o12) // 7)] ; (?g0- g#2)  -  0X1_2
g#2  int 0X92
Nop
.l1:	DB	6 ,  12 - 0X_6
.l2:
