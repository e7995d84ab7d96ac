  org 0X100
segment .text
?g0:  
 .l1:  MOV  DX  ,[.l2]

	.l2: mov   [dI] ,si
  TIMES  (($-$$) & 0x3)   NoP
g#1   MOV  si ,BX
; a comment, times   0x_3 db (~(0b110110	-	0x19	&	'W')&$0ff)
 TIMES	03H	DB -(0x14 + 0h12-0d2  +  111000y)
  DB	(~(4d  +  9d  &  'B')&0o37_7)	,	(~(0t_31	-	1)&0x_ff)	,0h2a
NOP
  db "it's;"  ,	0q56	, "it's"	; 0o20
 jmp sHort  g@2
  moV  bh,DL
g@2:	iNT	$05e
	mov  [g@2.l2]	,	DI   ; 0X13

 .l1:	MOV	[WORD bx	-	(0t_206)] ,BL
.l2:	MOV   bl ,  ah
  mov	[g@2  -.l2],	CX
Mov	bx	, [37t]
g#3:   dw	$-$$  ,.l1- ?g0
 JMP	g@2.l2
.l1 DW -(6  /  0d8  |  'R'-(.l1 - g@2) + 252	+	24d % 2t)
TIMES	0b0  DB 52o ^ 039h&0x__8	-	0xd
 MOV  ax	,	-(0b0  +  0hf)   ; 'vb'
  TIMES	(($-$$)	&	3)   NOP ; 'hb' // 6
	MOV  ch	, (~(03h  -  0o4_4  |  $037)&255)
 TiMeS   0x_0  NOP  ; (0X1D * 2	+	0x1a)  >>  01h  <<  100q
