 org  $0100
g~0	MOV  dx, $-$$
  xchg   Bp ,	[((~((0xFFFFFFFFFFFFFFFF+0d1)	//	0y_101  /  7)&255))+ BX]

  MOv cx,	g?1 -	g~0.l1
.l2:
.l1:
g?1: 
	.l1 MOV ax,	[-((~("1z"  /  (g~0.l2-g~0.l2))&$0ff)*2q)]

	.l2: MOV	BX	,g?1.l2	+  0h8  ; n1 & (0xFFFFFFFFFFFFFFFF+$01)*0d_2
 db   "it"
	db  ""  ,0y_110100  ,""   ; (1<<0x3e)
	jMp  SHORT   $-0d1
	MOV   bx	,	$-$$
times   0t_0	NOP
 ; a comment, mov	[ByTE DI +	(91)]  ,DI
g#2:
n0 EQU  0b101000
	.l1:  jmp   ShorT	$+8t
  times	0y_11 NOP	; 11010b

n1:  equ 'H'
	int3	; (207t ^ $0e) / 0X_1
  JMP	g?1
  times  03H  NOP  ; n0
g~3:
  MOV   bx ,0xfa
 xcHg	dx ,	dx	; (g?1.l2  -	g#2)	<<	0q2 | 'V'
	xcHg   si	,  si
	; a comment, TIMES   (($-$$)  &3)   NOP
