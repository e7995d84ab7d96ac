[bits 16]
 orG	0q_400
g@0: 
XCHG   di  ,Sp

	MOV   al,  0X17 - 'W'
  mov   [0q27+0o20 %% 1000b  <<  2	<<	01h] ,  bx
 JMP   g#1
mov   dh  ,  Bl

	JMP short g@0
  ; a comment, Mov	bp ,[g#1]

g#1	mov  [$]  ,CX
	int  070h
	MOV ax ,	[43o]
  times   0x0  db (34	-	(~(024h  +  26o)&0FFH))  ; 0q401
  dw   g#1-	$g@0	; 0b100100  /  1d	^	'ib'	-	(g#1 - g#1) >> 0d

jmP	SHORT g#1
 xChG   di  ,	sp  ; (15  +  (1<<040h) + 0y_11110100)
g$2:  
	int3	; -(11	-	(g@0-  g$2)) %% 0x5
