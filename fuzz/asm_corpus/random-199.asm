  org   0x_100
g0:	int3
  moV	Bp  ,	sp
n0:	EQU	0o31
n1  EQU	n0  -  n0
 moV  ax  ,dx
g$1: 
	.l1: xchg   si,	sp

  TiMES  $01	db -(n1 + 0y_101001)-28	; n0
mOv  [DI+BP]	,AX
 int3
; a comment, mov  dx	, .l1
	MOV AH ,	bl
 db	0t25  &  0y101111^'F'
  MOV	CX,	g0-.l1
?g2:	
.l1:   JMp   short	$g$1
 jmp .l1
  MOV   si ,  SP
	mov	BX ,  [?g2.l1 + 4]
 xchg   bx	,  ax   ; (.l1	-  .l1)
MOV	dh , 0x_1b	; 01CH+'db'  >>  0d3|0
 XChG	[(0y110011)  +  bx+si]	, si
times 101011y-($-$$) db 0
