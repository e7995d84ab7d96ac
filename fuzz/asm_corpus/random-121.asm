ORG 256
g~0 mov   DX ,  bp
  jMp	shORt g?1
 .l1:   ; a comment, xchg	si ,  [(g?1.l1)+  si+bx]
  mov Dx,  [0h24  +  182 ^ 288 + 'wb' * 0d_4]
	; a comment, NOP
Db 021H,	014h  , 'a "b"'
JMP   Short .l1
g?1  db  (-(0h14  +  0ha)	+	0x27 + $033)  ,  "it"  ,	0t_43,  "it's"
.l1	jmp	short	g?1	; 11

 mov	[(_g2-_g2.l2)  + bx+si]  , dh
_g2:
	mov	dx	, word g~0 + $02
	jMp	SHORt	.l2
  db	111000b
.l2:
.l1:
