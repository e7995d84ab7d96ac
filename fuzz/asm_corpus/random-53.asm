[ORG	0o400]
g0	MOv cl, BL
.l1:  nop
n0  EQU	(~(0q_62	+	70o)&255)
g$1	Mov  cx ,  [$]
  .l1: jmp  short	$-8 ; $01a
 .l2: ; a comment, JMP  SHOrt  $-16
g~2:
  mov   AX	, ['I']
 db  ''

 Mov   [WOrd SI+(117d)], DI   ; 'Q'  >>  00_H  +  n0
int	0t133
  TIMES	0  db 0t4_0
 nop ; -((g$1.l2	-g0)  -  0t29	&	n0 & 0X1)^(1<<65)
g3: INT	0h3f
  .l1:   MOV dl  ,	AH
