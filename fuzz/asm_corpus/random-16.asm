 ORG	0h100
segment .text
_g0	INT3
.l1  nop
n0:   EQU  g$1.l1+0o
 mov	Ah	,52d-0b10001|29d
times  0d3  NOP ; 0q_176
	.l2	mov	cl	,	bh
 mov	[_g0.l2-	_g0.l2]	,CX
  mov BP,  si
g$1:  mov   [g$1.l1	-	.l2]  ,  cX
  tIMes  1q	NOP ; 0q_150
 .l1:  mov	bx ,	[-(23	+	30q)]
.l2:
g2	int  0b10000100
 int3   ; 0d23 & (~(0q365	/	3d	-	"1z"	-	'Z')&0y_11111111)  >>  0o
 nop
 INT 0q_246  ; 'C'
; a comment, tIMeS	(($-$$)  &  3)   NOp
	mov   ax,  [35o]
times   0x_2  db 46
 DB 46o ^ 021h	-	0d37	; (~((~('G'+100110y % 0d8)&0XFF)^n0)&0t255)
