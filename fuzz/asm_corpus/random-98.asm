[BITS 16]
 ORG 0t25_6
g0   JMP	g0
 ; a comment, int  0o36
  dw   g1  +  0x9
 MOV [31]  ,  dx
mov di , [$022]
 TIMES   0t1 db (0o55 | 15t - $015)
	jmp short   g1

 mov AX	, [0t3_8]
g1  INT3
  DW   $g1 ,g0-  g1
TIMES $0e-($-$$) db 0