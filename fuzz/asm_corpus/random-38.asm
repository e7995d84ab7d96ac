[org   256d]
g$0:	dw	.l1-	.l1	,  -(027H|0E_H)
mov bh  ,  (0h2	+	0dh  -  0h2e^039h)
.l1:
g?1:   DW	'ab'	,	(~(0t_17-(((1<<0o104)  +  (.l1 -	g?1.l1))>>76o))&0ffh) >> 1d, 30d
.l1:	mov WORD [(g?1.l1-.l1)  + si+bx], cx
  mov	[(g$0)  +	BX+sI] , bp
 int3
  xchg  sP  ,	DI ; -((~((1<<0d60)  +  (.l1 -	.l1))&0o377)  -  0y10)
mov   dl	,(16+$020) - 0t24
 jmp   g$0.l1
  xChg	ax	,cx  ; (g?1.l1- g?1.l1)
MOv   ah,  CL
