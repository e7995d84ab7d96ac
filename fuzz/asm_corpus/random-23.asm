  ORG 0h100
segment .text
g@0:
  mov	bx	,g@0

mov  [bp+SI+  (7)],  BX

	mov   di,	[("1z" / 9	*	3)]
	tImes	(($-$$) & 03H) NOP
g~1	mov  [BP +(g~1.l2-.l1)],si
	mov dx	,cx
.l2:
.l1:
_g2:  
  int  118	; "1z"
	mov	BX	, _g3.l2 + 00h
mov	sP , ax   ; 019H<<0h0
 mov  AH  ,dh
	mov  ax,	$_g2	+0X7  ; 201
_g3 TiMes	03h  DB 01DH
	jmp   SHORT	g~1
  .l1	mov BX	,  (-(71q + -(158  -  0d22))//$05 %% 7)
int  0h2e
.l2:
