bits 16
g?0   MOV   [(.l1	-  .l1)]	,BP
  MOV [(.l1)+ si+bx] ,ah
MOV   [di],  CH
MOV   [(0102h) + Bx+Di]	,  al

  .l1:   times $03   nop
g@1:   mov [(g@1.l2)+ bx+di]  ,ah
.l1	nop
n0   equ   g@1-g?0
.l2:
