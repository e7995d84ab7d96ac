BITS 16
ORG  256t
_g0: 
.l1:	nop
n0:   equ	0X4
mov [di+bp]  ,dh
.l2:   db '' , $02_5-n0  , 012H
 MOV	['M' + n0 - 'C']  , di
DB   0q_24 - (40d	+	17o)	,	-  '2'  ,	$02e  ,  0x1e
	times	(($-$$) &3d)  nop
  MOV  [Si +	(g~1-.l1)],si	; -(n0 %% 09h	&	(~((g~1.l1 -_g0)	-	17_4)&0d255))	/	$01 % (.l1-g~1.l1)
g~1: mov  ax,[-(7	-	200 %% 0y_1)>>0y_0]
  .l1:	; a comment, XCHG	dx	,SI
  .l2:   mOv dx  ,cX
  jmp	short .l2 ; 0o40
; a comment, TIMES	0h2  DB n0	-	'H'  +  035h
