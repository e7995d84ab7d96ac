cpu 8086
 org 0t_256
g~0  mov	cx	,  [g~0]
	; a comment, MOV   cx,	si
	mov  dX  , [g~0 -  g~0]
int 0b11110100
times	(($-$$) & 3q)	nop
 mov   di ,  [g~0  -  g~0]
 mov   bx	,  [-((0xFFFFFFFFFFFFFFFF+0t0)  *  0X2)]
 Mov   ax, [g~0]  ; -(11101b  +  46t)

	dw	'W', g~0	+  06h	,  g~0
