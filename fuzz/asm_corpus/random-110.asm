CPU 8086
_g0 mOV [(~(($01f + (1<<044H))	-	(0xFFFFFFFFFFFFFFFF+0x_0)>>1o)&255d) % 0d7	//	6t]	,  SI
int  136q
 db	"it"  ,  'a "'
  MOV [word bx+si+($g2)] ,	Cl ; (0xFFFFFFFFFFFFFFFF+1t)
.l2:
.l1:
g@1:  
.l1:   nop
n0 eQU	(~((3o	^	14t) - 101111b	+	25)&11111111y)
n1: EQU   .l1+0X0
	; a comment, times 0	NOP
g2 int3
 .l1: mov [0hfe]  ,bp
 MOV	[WORD bx+si+ (g2.l2)],aL
xchg sI	,  cx
.l2:
