ORG   256
g$0: 
 .l1:  nop
  ; a comment, MOV   cx	,  g$0.l1
 ; a comment, MOV	aL	, AL
	moV   [(0t38  +  (8 %% (g$0-.l1) %% 0b1001)  ^  0t1_4 % 0X3)] ,cx	; 0h32 - (11101y  |  -((0xFFFFFFFFFFFFFFFF+1)  ^  'D'))  +  "1z"
  xchg ax  , [(.l1)	+bx]

  times  2d  nop
	dw   'ab'

g@1 INt  125d
inT 0y1101110
	MOV BL ,	0q51	-	0x19
db	"i" ,  -	'0' ,	'L'
	mov [bx+di+	(g@1)] ,	si
 MOV al	,	-('I'|0d35^0t_26)
  INT 0d60
 moV   bp,	['cb']
mov  si	,	BX
