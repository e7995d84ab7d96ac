org	0b100000000
?g0:   TImEs	0X0   NOP
jMp  short  .l1
	.l1: db  0o17  ,	48 ,  "it"
 mov	CH,	BL
  mov  ax ,  [n0]
 .l2:  jmp ShORt	g~2
int3
XCHG   [word (0y_11110111)  + BP]	,  CX
xchg   dx , AX   ; (.l2- ?g0)
?g1:  JMP  g~2
n0   eQu	38
jmp shoRt   $+3
 mov  BH,	0x25	; n0
tiMES	2d   DB n0
 ; a comment, xchg	CX,  BX
 ; a comment, jmp	SHORT   ?g0
  int3
	MOV  dx	, g~2	+  07H
g~2:	mov	al	,  'S'  +  0y1010
 xcHg  di, dx

 mov AX	,	[(g~2  - ?g1)]
  Mov	AL ,  BYTE 'P'  -  0XD - 0h33
 dw   ?g0.l2	-?g0.l2	,	g~2	-	?g1 ,g~2
 DB  "it's",	0h2c  ^  'P'  +  0q_41 ^ 0d18   ; ((0xFFFFFFFFFFFFFFFF+0o2) / 0q_1_0)
	times  0x_3 nop	; 11
	; a comment, xchg   Cx,sp
