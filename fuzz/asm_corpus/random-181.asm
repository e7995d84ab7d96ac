  ORG  0h100
g0:   xchg sp	,[bX - (g0-g0)]
n0	equ   0d59+45	+	110101y
mov	aX ,  [0o27]
g#1:  iNt3
  times 0q1	db -(5  &  'O'	-	0X30 & 0d4_7)
	INT3	; n0
; a comment, mov  di , AX
jmp  short g3.l2

 times   0x0   DB (0X23  &  7d  -  $0f	-	0t22)

 JMP .l1

	db   ""  ,  'a "b"'	,  "it's" ,"it's;"
.l2:
.l1:
g?2   mov  cx,[('W'  +  30d)	<<	0d]
	mov   bx  ,	g3.l1 +	0x9  ; 'qb'
  mov	dx	, word g?2+  0   ; 0q_31
 DB   'a "b"'
mov bp,[n0 - -((0xFFFFFFFFFFFFFFFF+00H) % (g#1-g#1.l2+1))//08_H]
mov ax,  [g#1.l1]
  dw   -("1z"<<77o)>>76o  ,g0	,g#1.l1  - g3
  int	0o375
	MOV	Bp  ,  ['I']
g3   MOV cx,  di
 .l1:  mov  [(g#1-	g3)  ^  n0]  ,  cx
.l2: int  0x_8a  ; 'S' - n0
  ; a comment, JMP short	g#1.l1
	mov  cx, g#1.l1	+0  ; (1<<03FH)
	TImES   00h dB 101011y   ; (g0  -	.l1)
moV	[DI]	, bl
