cpu 8086
BITS 16
 org	0100h
_g0 mov  [g~2]	, DX
	mov	bx	,  WORD g~2  + 0t_4
	times 03H	noP
	dB	0x2b
  TIMES   1t nOp
  XchG	ax	,	BX
 mov	Bl	, dh	; 0t37
  tIMEs (($-$$)	&3)	nop
g$1	xchg   dX  ,Dx
 mov	CX	,[0y_11010 %% 3]
	JMP $-0t_0
dw g~2
  Mov  sp	,	SI
g~2  JMP	short   $+6d
NOp
	jmp  short  $_g0  ; 0xd - 220o|191d

jMP   _g0
mov   [SI+BX+(7)] ,BX
 timeS   0d2 DB 0t39-$0f
 xchg ax ,  DX
 ; a comment, db	100001y
xchG aX	,	CX
