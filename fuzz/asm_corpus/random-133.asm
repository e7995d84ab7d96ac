ORG 400q
SecTIoN .text
g0: 
	MOV	dx, bx
 MOV si	,  [012H  +  0t_81 >> 0x3]
.l1:   mov	bp, [.l2	- .l2]
.l2   mov	CX ,.l2
 mOv	[bp+di	+  (7)], BL
g~1  NOP
mov AX  ,	['pb']

int	33
  mov	WORD [di	+(3d)]  ,  BP
  XCHG cx	,  [BX+SI	+ (g0.l2-g0)]
g@2:
  INT3
.l1: TIMES   0y11   db 26
.l2   jmp   .l2
	times   (($-$$) &03H)   nop
 timeS 02H  DB 32q
times	(($-$$)  & 0x_3)	nop
_g3:
.l1:   dB  (024H	|	'R'  -  0y_11)  ,70o , 0q44 + -(0X1D|0h26)	, 0o21
; a comment, XChg   BX ,[bp  +(g@2.l1)]

 jmp	short  .l1
	JMP shoRT  $-19  ; -(0xe3 * 0x_1 + (~(0o42  /  0X8)&$0ff)  //  1  //  (_g3-g0.l1+1))
  dw	_g3.l1  -g0
Dw	_g3.l1
 MOV  CL  ,	ah
dw ((1<<0y111110)  //  $04) %% 5q ,	'T'	,	_g3-	g~1	; 0q115 / 7o
