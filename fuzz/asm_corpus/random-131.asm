 oRG 256
g@0:  
n0   equ   g@0-g@0
mov  cl	,  0X24   ; n0 ^ 0b1110 * 0
int3
 jmp	sHorT g@0
db -'1' , 015H
n1  EQU 0he
  times 0y1   nop	; n0
