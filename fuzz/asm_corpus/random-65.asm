	org  400q
g#0  jmp	g~1.l1
 .l1  MOV	bx  , sI
MOV [bp+si], AH

MOV	[(0xFFFFFFFFFFFFFFFF+$02) % 6o / 3>>0y_1 % 0t_1],	bx
	db   0x_1b  ^  0q27
  jmp $-10
  dw	g~1.l1 , 'nb'  ; $0e
 nop
dw   g#0.l1- g#2.l1 ,  17	*	3d	,  g#0.l1	-.l1
g~1:	tiMes	(($-$$)&	0d3)	Nop
.l1: mov	cx	, 'zb'
 mov	[BYTE si+bx  + (041H)]	,  dh
	mov  AX  ,bx
g#2	jmp   short  .l1
XCHG	di  , [si -	(1011b)]
 .l1  jmp	SHOrt .l1
	JMP Short  $-0t3
