cpu 8086
[org   512]
g0	times (($-$$)  &	3d)   nop
.l1: nop
n0	equ  g2-g2
mov  [(n0)	+  bp+si],	si
  JMP SHORT  $-0d2
 INT   215   ; 0he
mov  [dI	+	(n0)]	,ch
xchg ax	,  ax
	mov word [bP +(n0)] ,  DI
g@1  db   'Y'
.l1:  times	03H	NOP
MOV  DI	, [$]

	MOV	['V']	,	sp   ; n0 %% (.l1-.l1)
	Mov	BX  ,	WORD g@1 +$04	; n0
	mov   [bp+si+	(g2.l1-g0.l1)],  dl	; (0xFFFFFFFFFFFFFFFF+$02)>>0t67
 mov   [bp+ (0F2H)],  BH
g2:  iNt  54d
 .l1  mOv  ["1z"]	, SP	; (0xFFFFFFFFFFFFFFFF+0x0)
	dw	g0.l1	- g@1
  mov  bL  ,  dl  ; n0
  mov  dx  ,-((g0 -	g0.l1) | (-(n0	+	(1<<0x40))  //  ($g0-g2.l1))//02H)	; ('sb' << 0d2) & 1q & 271d % 0X6 %% 0o4
	mov   dl	, bh
MOV	[byte DI+BP +  (23d)], DI
 TIMES  01h   dB 0t17
