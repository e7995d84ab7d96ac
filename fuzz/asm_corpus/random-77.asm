bItS 16
 ORG	0d256
g$0 MOV [(7) +  DI]  ,	sp
	.l1:  DB	'W'	, "it's;", ''	, 12+(~(0o66	&	'B')&0q377)
  XChG  [bx	-(0t24)]	,	bx	; 3t//7+(g$0.l1 -	.l1)
MOv  [(7) +bx+SI]	,  cH
 DB	"it'"  ,'a "'  , 'Z' ,	0y_110100--(1100b - 47)
  mOV ['T'],	bp ; 'W'	^	0X3E-0y100
	JMP   short	.l1
 mov AX , [0b10111]
	MOV	aH , AL
