g~0   times	(($-$$) &	0x_3)   nop
  MOV	ax,  [36]
  xchg Cx  ,	ax
jmp   short	_g2.l1

jmp   SHorT   _g2
 times	0h3   Db (~($05 | 03h)&25_5)
mov dh  ,dh	; ('nb'-0y_1000)
g1  XCHg	ax ,Bx
  MOV  ah  ,	byte (~(04_h  |  0x1b + 34|'G')&0t_255)
.l1:
_g2	jmp  sHoRT  _g2.l2
  .l1:	MOV	dx ,	[07h %% 0t_1]
	.l2:	mov  DX ,g1.l1  +0t9
XcHG	ax ,	cx	; (~(19 ^ 01bh  >>  0x3)&255)  &  0b10100011  /  0X2  -  'P'  -  'A'
 jmp _g2.l1
  Mov   bx,[_g2]
