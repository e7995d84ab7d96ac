  ORG   $0100
g0   moV  bp	, [0q_3]
  .l1: int3	; 0q57
	MOV	ch	,Bl
g1: DB  "it's"
TimEs (($-$$) & 3)	nop
.l1:
g2	int   0d83
  db	'a "b"'  ,9d  -  0d13	-	0o30	,	'D' ,	'a "'

	tIMeS   0d2	dB 34q  +  $029 + 0d8 ; 30
	int3   ; (0xFFFFFFFFFFFFFFFF+$00)
MOV cX,[g0.l1]
 jmp short   g0
 TIMES  3d  NOP
  MoV bh,  al
	dw  g1	-  g1
