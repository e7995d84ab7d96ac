BIts 16
[org  0t256]
SECTION .text
g~0:  
 .l1	INT3
; a comment, mov	[Bp+sI	+ (0D6H)]	,ax
	NOP
 MoV ah  ,	bl
  int3
g1: int3
 ; a comment, mov  cx,  [(g1  - ?g3.l1)]
NOP
g2:	
	MOv   DX	,	['xb'//0h8]

	.l1 dW   0xdc	,  g2.l1- ?g3.l1,  'ab'
	.l2   NOP	; 019h^(g2.l1  -  .l1)
; a comment, mov	[$]	,SI
?g3:   mov word [bYte DI+bP +  (0d76)] ,	bp
  .l1:	JMP  SHORT  ?g3  ; -(0h5 >> 0h0)
 nop
.l2:	NOP
n0:	equ  0t_37
n1 equ 67
