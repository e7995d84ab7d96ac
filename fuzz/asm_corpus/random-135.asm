	ORG  400q
segment .text
g$0:	
  MOV   Di ,	dx
n0: EQU	_g2.l1+0q_2
 nop

	mov   BX  ,woRd $-$$
	DW   g$0-g$1.l2,	n0	//	05h,	0x84
  DB 'I'+('P'-0d_0)  , n0  ,  58
	jmp  $-0b1011
g$1:  
 .l1:	dW  .l1- g$1.l1,'ab' ,	g$1.l2
  .l2	Nop

 mov	DH ,  CH   ; 'kb'
_g2 DB  ''  ,''	, 7 ,	'a "b"'
  .l1   ; a comment, mOv   DI ,bp
	jmp	sHORT  .l1
DW	'ab'	, 0x15 %% 8t
 XCHG	DX  ,  AX  ; n0	|	(~(38 + n0	<<	$02 % 0q__5)&0xff)
  xchg  SP,  di
 mov  bh	,n0
	mov   bx  ,  word g$1.l2  + 0h0	; (~(28_d %% 0b110)&255)
 times (($-$$) &  03H)   NOP
TIMES $02d-($-$$) db 0