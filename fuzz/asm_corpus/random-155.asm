g@0   Mov CX  , cx
  .l1	xchg	DI  ,di

.l2:
g1: jmp g1
 .l1:   JMP	short   g1.l2 ; $02_5
  .l2: jmp   g@0
MOV   di ,	[34_d]

