?g0:	xchg	DX, [(?g0-g#1)+  di]
XCHG sp, DI
 MOV	[-((1<<042H)	<<	02h)	-	((~('mb' % 0X5)&255)	>>	03h)|027H],si
n0:  equ   -(-($01b  +  0y1)^0d1_9 - 0t_30)
 mov ah  ,  CL
	DB  $02f ,'G' ,	"it'"  , 'a '
	moV  ax,['gb' % (g#1.l1-$g2)]
	TIMeS	0b1	Db n0+101011y & $028-0h3_b	; (("1z"  *  3|(n0 + 0t68)) % 10b) %% 0b100

times 02H   dB ('Z'  &  (~(0q10	+	'V')&255))
g#1: mov [$]  ,	dX
  mov	bx, g#1.l2	+  0y111
.l1:	mov  sp  , [-(0b1000 - 38 % 10o)]

 mov	sp,  [(?g3.l1 -  g#1) // (.l2-.l1+1)]
	.l2: MOv   dh ,  0d30
	jmp	short .l1
g2: 
 .l1	DW  .l1   ; (~((0b1101 * 0t_1	*	2d % (.l1-g#1.l2))	*	0y1)&0FFH)
?g3:	XchG   dx ,  ax
	.l1:	mov   [(g#1-g#1.l1)	+  di]	,al
.l2:
TIMes 3o-($-$$) DB 0
