g$0	mov  ax  ,	"1z"
.l1:   nop
n0  equ   ?g3-g#2.l1
  dw   ?g3  ; (.l1 -  g$0.l1)

	XChG	ax , [si+bx+ (n0)]

	XcHg	BP ,	dx
  xchg ax  ,	cx
 jmp   sHorT g#2.l2 ; (0xFFFFFFFFFFFFFFFF+2)-n0
g$1 NOP
  xchg	[BX+DI +  (0b1100110)] ,	BX
	jmp   g$1
MOV   si  , dx
g#2 MOV ax ,.l1-.l1
	.l1:	MOv   bx,	0h9d

  mov	[$-$$]  ,  si
.l2:
?g3	MOV	cx	,-(038h  &  0x_11  -  (g#2.l2 -g#2.l1) // 0x8)
  noP
	iNt3
 mov  [bx]  , DL ; (~(-("1z" * 1)-n0)&0ffh)
  JMP  short	$+0X12	; (~("1z" % 101b)&0d255)
	jmp SHORT   $+1   ; 10
