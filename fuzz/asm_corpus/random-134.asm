org  256
g~0   mov  aX ,  [-(((?g1- ?g1.l1)^(01bh % 0d9)) // 3d) % $02]
mov	Dl ,	((0X3_9-n0)	-	(n1	+	0x_34)) ; (1<<0h41)
	mov   [n0]	,dx
?g1: int   186_d
  .l1:	DW	?g1  +	0o7
  mov ah  , byte -(n0+n1  -  031H)
 MOV   cx ,woRD .l1
	mov   bh	,	bYte (~((~(018_H	^	7t)&0y_11111111)+-(55 | 20q))&0d255)   ; -((0d2_5 // 5) ^ n1)
dw 'ab'	,  -((~(0t272  <<  $00 * 1 %% 0q_2)&255d)--(0t141	>>	$02))
 jMp	g~0
n0   equ   05_H
	mov	[WORd DI+BP  +  (0y100100)]	, ax
n1 eqU 0x5_3
