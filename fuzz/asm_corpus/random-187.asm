org 0100_h
use16
g0  times	0t	NOP
  mov al  ,DH
 .l1:  nop   ; 'kb'
 .l2: mov  word [(0b101011)	+si],	CX   ; -((-((g3  -  g$1.l2)  >>  03H	^	0t_35	/	0q_4) // 101y)  <<  3)
MOV	cx	,$-$$
 ; a comment, mov	[Si+bX	+ (7)] ,  si
g$1:	
  .l1:  dw	$,  0X14 , $
MoV	BP	,[067h]
  INT  0o301
.l2:   jmp	short $+2d   ; 'Q'+36
	XCHG  [DI+BP	-(7)]	,  CX
int3	; 0AH
	DB	'a "'  ; 'bb'  |  19
g2:	
	.l1: times	02h   nOP
  .l2:	MOV   DX,	[0t14]
	xchg	DX  ,	di

g3: MOV   [bx+di  -	(g$1.l1-g0.l1)],cL
 ; a comment, mov dx  , [$-$$]
 moV	cx ,  dX

	mov	ax  ,  BX
  mov	ax	, [g2]
; a comment, jmp short  g$1.l2
mov  bP	,  [(g2	- g3)]
