org	0x_100
g0:   mov	[(g1)+bx]	, AH
 INT3
n0:	equ  ?g3-g2
  nop
  TIMES  0q0 nop
g1:  dw  'ab',	$ , (g1	-	?g3)
 mov CX ,	bx
 ; a comment, mOV   [bp+sI +  (79)],  al
  jmp  g0	; (~(0X13  *  1t)&255) ^ (35d	|	(~((?g3	- $g1)	-	05H)&255)  &  (~($013	|	0X13	^	-(18d	|	0d210))&0FFH))
  mov   DL  ,  0y_111010
 jmp short  $-14
g2: 
	; a comment, MOV	sp,	[g1]
	mov DI,  di
 XChg   [si]  ,  di
dw   $g1  +0x3	,g0  + 01h  ,	$
XCHG  cx	,  di
?g3   int  148d
; a comment, XCHG	Si,si
MOV  al,	(~($012 + n0)&$0f_f)  |  (~(n0^09H)&255)
 XCHG	AX,	Ax
 times	0o3	NOP
 times 0h0	db -(0y10100 + 0t21 + 59 - 40q)
  MOV  sp  , bx
	int 240