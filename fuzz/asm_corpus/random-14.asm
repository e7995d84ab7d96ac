Cpu 8086
[bits 16]
[org 0o400]
g0:   jmp	shoRt  $+03h
mov	[Bx+Si  +  (n0)]	,  bh
; a comment, mov  BL	,2
 iNT3	; (~(n0 % 0b1+(0xFFFFFFFFFFFFFFFF+1))&0xff)
MOV [si+bx-	(g?3)], cl
	; a comment, MoV  al,  AL
g?1:   int   0o332
 mov	[bx+di	+(0q_273)] , dl
	mov	CH  , AH
.l2:
.l1:
g2:	
  INT3
 int   8
	Int3
  mov  [bp],dh
 MoV	[bx+si	+	(g?3)]	, ch  ; 0E3H | (29<<2)
g?3  mov [bx +  (.l1-g?1.l2)],	ah
 MOV  [SI+BX	+  (g2-g2)],BH
.l1:  nop
n0	EqU  10110y
	xchg BP, BP
  .l2: MOV  si ,  BX
n1: equ   -(-(31t  &  023H)  -  0o5_4)
 ; a comment, times	(($-$$)  & 3) NOP
 int   024_h
