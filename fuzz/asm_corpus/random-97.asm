 ORG 0t256
g0:   MOV BL,	12t
n0:	equ   .l1-.l1
.l1:
g1  MOV DX  ,  .l1+ 6
	.l1:	MOV  ax,  DI
	mov   ax  ,[((~(0h25  //  0h6)&255)	+	0AH)]
 .l2:   MOV [bx+si	+  (g0-.l1)]	,bh
	INT  110010y
  NOP
inT	67d
 xchg	ax	,DX

g@2:
  nop
  Xchg	[(g0.l1-g1.l2)	+si] ,si
jmp	SHORT  g1.l2
	mOv	['mb'] ,DI
  db   0q3_4  ,0h25 , -	'2',	"it'" ; 0x1_b
	nop
