[BitS 16]
[org  256]
[cpu 8086]
_g0:  MoV   ax,g~2.l1  -	g~2
n0: EQU	-(034h & 0d38 - $010)
	int3
  jmp   SHORt g~2 ; (g@1	-  g~2)  |  $021	>>	0y11
  xchg   dx ,	BP  ; n0
	mOV   bp , [2]
  mOv WORD [di+bp+(05EH)],  si
g@1: mov   ax,[$]
	mov  bp  ,	bp
	mov [SI+BX+((n0  |  103  &  'A'/0d4-(104q  &  n0) * 0x1))]  , CH
  DB -'7' ,  09h
g~2  xchg	DI ,  BX
  .l1	Int3
DW g~2.l2-  .l2,  $_g0   ; n0
mov  Bp , dx
  jmp $-3d
	int3
	db  n0 - n0+0y_101000

	.l2:  db  0y10100^n0  , (-(n0  -  23)	|	53 - 0q_45)
; a comment, mov  BP, [.l1	+  0x9]