 oRg   $0100
g#0:  
.l1:  JMp   short	_g2
.l2:	; a comment, DW (01ch % 8)
 INT	0XD1
xchg   [byte bx+SI +  (067h)]	, CX
  DW  0x0	,	g?1 +	1
	mov	BL , 0d37	|	03b_h
	; a comment, mov  [DI  + (0t_293)],SP
	INT3
g?1: xchg   di	,sP
 .l1:	mov	[(n0)  + Bx] ,  SP  ; (g?1.l1  -  g?1) ^ 0y10111
  times	(($-$$)&  0o3) nop ; 0o44
  tiMES  (($-$$)	& 3d) nOp
	jmp	short   $-0ha
MOV   [byte (0o14_5) +	BX] ,	sP
	MOV [$-$$],  bx
  mov   bx,	dx
_g2	nop
.l1:  NOP
n0	equ   0h37
DW   "1z"	,	_g2.l1  , (_g2  -	.l1) + 10010y
	int3
	jmp g#0.l2
DB  100000b
