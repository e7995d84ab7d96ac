CPU 8086
 ORG 0100H
g?0  times  0X3	db 0q_32	+	(~(0t_4|n1)&255d)
 MoV [bp	-  (05eh)]	,  di
; a comment, jmp .l2
n0:   equ   g?0.l2+1
  ; a comment, tiMES	(($-$$)	&	0X3) NOP
times 0 db n1-37t  ^  n1	|	n0
.l2:
.l1:
g1:	
  MOV  bl , 'L'	; 'W'	^	1011b
  jmp short	g?0.l1
n1:	EqU 'L'
  MoV	bh  ,BYTE n0 ; 0o43
  XCHG  Sp  ,	[bp+si]
	XCHG   dx  ,  ax
times 0h27-($-$$) db 0
