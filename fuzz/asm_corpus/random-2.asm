 ORG	0d256
use16
g$0  mov   bx ,g~1	-  g~1
mov [SI  +(g~1.l1-g~1)],al
MOV	[0b10101]	,	bx
	jmp   SHORT	$-17
  dw	g~1.l1 +0x_9 ,  'ab'
	xchg  [BP+DI	+  (g$0)]	,sp  ; (0xFFFFFFFFFFFFFFFF+2) %% 6q % 1
DW  g~1,  (0xFFFFFFFFFFFFFFFF+0X0)|'T' + $01e  ^  24, 'ab'
	Mov  [g$0-	g$0]  , BX
	mov  [(g~1.l1)	+	bx],	CL
g~1   XCHG	AX, AX
  MOV  [((.l2  - g~1) %% 03h)]  , Dx  ; 161t
.l1: ; a comment, mov   [(.l2)+	si+bx]	,  ch
.l2:  MOV  cX	,  $-$$
	mov	DL  ,  0t32
; a comment, mOv  cx  ,	[335q]
 nop
 MOV BX, [.l1+0y1000]
TIMES 0y101000-($-$$) db 0
