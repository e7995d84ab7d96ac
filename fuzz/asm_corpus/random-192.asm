	org	0x_200
g0: MOv  bx  ,  g0.l2
.l1:  jmp	SHORT	.l2
.l2:	mov	[n0] ,DI
	mov	ch  ,41_o   ; (.l1-	g0.l2)
mov	bh	,	0X16 ; 'fb'
	jmp  shorT  g0.l1
; a comment, mov  [g0  +0]	,bx
	dw  $,  g0.l1 -	g0	, g0
n0 equ 0x63
