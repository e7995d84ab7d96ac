cpu 8086
	org 400o
g?0:
timEs  2d	NoP
.l1: mov	bp ,  SI
	.l2:	XCHG bx,  Sp
  jmp	short $-7

	times  $01   NOP
 xchg   di	, [BP+Si  +	((0xFFFFFFFFFFFFFFFF+2q))]
mov	[(0xFFFFFFFFFFFFFFFF+0h2)	-	'B'],cx ; (.l2	- .l1)>>1t
g1:  Mov	[bx+si	+	(022_h)]  ,	ch
  moV	Sp  ,	bp

; a comment, xchg	dI,	bp
 db   "it'" ,  + '3'
mov ax , [((1<<68) % 05H>>1d)*1o]  ; 10001b
xchg CX  ,	si

 ; a comment, dw	11000001b * 0d0	,g?0.l1 + 1b
mov	AL  ,	(12d-02BH^19d)
  mov   [(1<<$03c)] , di ; 0o6_0
_g2 Mov AX	,[g@3 -  g?0]
  mov  [bp+di], DH
g@3:  
  .l1  mov   dx	,  .l1 -	g@3
 jmp  g?0
  mov   DX, [$]
 moV	DI,	[1 %% 0o3] ; 25
  mOV dx ,  [$-$$]
 ; a comment, int   0t_239
mov [BP+SI	-	(_g2)],  cl