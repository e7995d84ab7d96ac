[bits 16]
g0 db	'a',  "it"	,	('O'  ^  0X15)  &  02dh , 10o
  db (~(n0	^	0q33  +  0h1_7)&0d255)	,-('O' + 'I'  ^  0b101111)	,  $038 | 0o21-110100b	,n0  -  0t1_2	+	n0 ^ 23
.l1:	nop
n0   eQU (~(18+9d  &  0XF	+	0t25)&11111111y)
 mov	DX  ,  ax
mov	SI	, [.l1]
g?1: 
.l1:	MOV bh , n0
  .l2: NOP	; $01f %% 01H
	; a comment, MOV [BP+DI	+((~('N'/7o)&0b11111111))] ,	BX
 mOV   ax  ,$  ; -(n0 << 01h^0h5 + 0X25	^	098H	-	(1<<74o) ^ (0xFFFFFFFFFFFFFFFF+0X_0)  //  0y_1000)
 mov [(~((~(0x_a4-"1z")&0xff)	/	04h<<0x1)&255)	+	42q]	,di
  mov   cx ,  .l1
	DW .l2  -  g?1.l2	,  'ab' , -(1q  -  -(31t %% (_g2-.l1)) %% 7d  ^  (~((.l2- _g2.l1) %% 0y1 % (_g2-_g2.l1+1))&255_d))
_g2:  xchg  cX,	BP
	times 0X1	NOP
.l1:
