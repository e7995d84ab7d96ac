SegmEnT .text
?g0: db	"it's"  ,  "it's"
 .l1: MoV   [bx+di]  ,si	; 0x_9d
 Mov cl	,	57  -  0X26-n0
  ; a comment, INT3
 xchg   ax, [(g$2)+ sI]
g@1 times  (($-$$) &	3)   NOP
.l1:	jmp	sHOrT   $+10q	; 27

 db 'a '	,  -(-(n1  ^  n0)-$02e)  ; (1<<0y_111110) << $02
  MOV   [.l1]	,	DI
	JMp short g$2
n0	equ (-($015	^	0y11101)  -  0q63)
 Mov	dx ,[g$2  -	g#3.l1]	; 'qb'
  INT 211
g$2: NOP
 xCHg   bx  , Bp
int3
n1   equ	(~('G'  ^  3q	^	n0)&255d)
  moV	Cl	,	00h
 .l1  MOV   cl	,48d	-	36
mov  DL	,  n0 - 'A'+0x_1a
xchg dx ,  ax
	xchg   bp ,	di
.l2:
g#3: mov	Ax	, 019H
  moV dx,  [0X20]   ; 450o	<<	0x_3f
 DW  (~(0E_H+'Z')&0q37_7) ,.l1 ,	0x16
MOV	[si+bx	+ (g@1.l1-?g0.l1)]	, CH   ; n0
.l1: jmP  $+01H
.l2:
