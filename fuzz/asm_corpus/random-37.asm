  ORG	0h100
g#0:   xchg  cx ,	cx
.l1:	nop
n0:   equ  (43q&0q_67&027h^4q)
  mov	[(0X12B)	+bp+di]  ,	ch
	xchg [(39_t)  +si+Bx]	,	SI ; 'fb'
	DB	-('N'  |  n1  -  0x_3)	,n0  ,	0t38
 mov ax ,  ['B'+(1<<0d61)]

	int  0q_344
	Db  0d59,  'a "b'	, ''   ; ($g~2  -  g~2.l1)
 TIMES	0t	db 02AH	^	'T'	&	$08
g$1:   mov	BL  , n0	+	0y110110
 mov	['E'] ,bX
 jmp   SHORT	g#0
	mov Word [DI+BP	-	(0d7_7)] , bx
n1   equ   42
 jmp short	$-0x3
mov  [byte (61d)+	bp+si],	DL
	MOv	cX	,	BX
g~2:
	.l1:  mov	BH	,BYTE 0t20	-	n0 | 7+27

.l2: nop
 mOv  woRd [bx+si], bx	; (g#0.l1  -	g#0)	>>	$01 %% 3
mov  Cl  ,  ah
 mov   ch ,Ah
 XchG	aX ,[(g~2.l2)+Bx]  ; (~(0b100011	/	0q7)&255t)+'vb'
g3	mov  AL  ,  $01  -  -(n0+$030)
MOV  [(0y_101	*	0t_3)]	, bp ; n1
int	159 ; (g#0.l1 - g#0.l1)
 ; a comment, MOV	SI  ,  [n0]
	; a comment, DW   g3 + 3
timEs 10001100y-($-$$) db 0
