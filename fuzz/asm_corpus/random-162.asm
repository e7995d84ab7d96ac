 ORG	0b100000000
segment .text
g0:   xchg  [byte bx  -  (0h46)]  ,si
	mov	dx ,	di
  mov	DI, bx
MOv   dx	,  di	; 0o17 %% (g3.l1-g2+1) - $01_f >> 0d1
JMP SHORT   g3  ; (g2	-	g2)	-	(01EH  |  0t5)
MOV	[(g2-g#1)  +bp]  ,	ch
g#1	xchg	ax,  cx
	Mov   CL ,  0X29 + n1 ^ n1
  MOV	[bx] ,  di
	; a comment, int3
 mov  CX  ,  [g0]
g2  INT  76d
	DB	"it's"  ; 021H
 mov  al  ,	0d10
	JMP  short	$+12t
n0:   EQU g2-g3
  mov bx,AX

  xchg  DX  ,[WORd (g0-g2)  +bp+di]
 XCHG  bx ,[(36)  +di+bp]
  times	(($-$$)  &	03h)   NOP
g3	mOV di  ,[0X7_1]
.l1:  nop

n1:   equ   11100y	+	0d37	&	0x_e
	INT   0q312
times   0t2	nop
 MOV	sp ,	bp
	moV	ax ,  [g#1  +  6]
	JMP sHOrt   g2