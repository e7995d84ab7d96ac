cpu 8086
 org	0200h
_g0   mov	[bP+Di +	(_g0.l1-_g0)]  ,	di
.l1:	mov	[bx  +  (.l1-_g0)]	,  bp
MOV   CX  , [17 %% 0q11]
 JMP short	_g0  ; n0+n0
	MOV   bh	,	bh
  dw   $_g0 +  1	; (~(n0 % 0d7	|	(1<<0d66)	|	(.l1	- _g0.l1)	-	(0xFFFFFFFFFFFFFFFF+2)	-	(1<<102q)<<$03)&255)
	NOp
	MOV	ax ,	$-$$ ; n0
JMp   short  .l1
n0 equ 0y_100001
