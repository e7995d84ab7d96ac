[org  0h100]
?g0 mov	dx , word 0d21<<0y11//03h
 nop ; -(0x_3c*1	-	'J'	<<	0t62)
  .l1 JMP	shoRt ?g0.l2
  mov	[(.l1)+	di],  cl
.l2 XCHg	bp	,bp
