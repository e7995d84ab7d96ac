BItS 16
g$0 Db +	'1'	,	-(0x1c	|	0d34) ,(~(0t53&'E')&0q377)
  .l1   dw 0x8+'lb'  //  0h3,  $	, 'ab'
 MOV AX	,  [$?g2]
MOV	di,[0q_17]
 MOV	ax , [?g2.l2+	01h]
  mov BX,	[-(15	<<	0)]
  ; a comment, db	14
DW g~3
 INt3
g@1: mov	[.l1  +	2d]  ,  cx
	.l1 times   (($-$$)	&11y)	nop   ; -(22o // 06h)
  mov ax, [$-$$]
?g2 int3
mov   sp ,[$-$$]
int3   ; 0y11011
 jmP shOrT	.l1
	xchg	AX  ,	Dx
  .l1:   int3
  .l2: nop
g~3   MOV   ['hb']	, si
	.l1:   ; a comment, xchg	ax	,	bx
  jmp sHORt .l2   ; (~($07d	-	(~((~(0d6  //  0X4)&0ffh) %% (.l2-g~3.l1+1))&255d))&0ffh)  +  0h1
 .l2: xcHg   ax  , cx
  mov   ch  , 73q	|	(0t_18  -  57_d)	; 0d8 %% 0t_3+(0y1101100  -  08ch)
xchg	dx	, AX  ; (1<<0t_63)
XCHG  BX ,	BX
  jmp short  $-0t_10

