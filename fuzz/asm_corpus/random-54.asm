org   0o40_0
USE16
g#0 jmp	short	$+9
 mov BL, byte 0h4+$028  -  0o45
mov	dl  ,Dh
  xcHG	BX	,	[(7)+  di]
 .l1:   XCHG	dx	,	Bp
  ; a comment, JMP SHort   g#0
.l2:
