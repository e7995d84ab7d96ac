	org  0b100000000
section .text
g@0   db	'a '
n0 EqU g@0-_g1.l1
xchg  dx, Dx

_g1: 
.l1:	nop
n1 equ 7d-45 & n0
	mov [((01dh ^ -(n0 + 101o) & (~(0o22  |  n1)&255d))	<<	0b1)	+ di+bp]  ,AL

 MOV   cl	, $034	; 0d19  +  (13  -  0xf8) ^ n0
	; a comment, XCHG  ax , CX
g?2:   INT 0t_5
 .l1  db  21	, 'T'  , 'a "b"'	, + '8'
 mov  dh,  -((~(01eh  +  0X13)&0t_25_5)  ^  $04)
jMP	SHORT	.l1
 db	'a ' , 0X15
