  org   0X10_0
section .text
g0: Dw  'ab'
n0: equ  (~(0o1_3 - 0h21)&0xff)
g~1: 
MOv DH, bl
	jmp  short  ?g2.l1

 times	0d2	NOP	; (~((?g2	-?g2.l1)  >>  $0_3)&0d255)
JMP   short	?g2  ; (g~1  -	?g2)
?g2:  
 .l1:   MOV	WORd [BP+SI]  , si
  mov [-(0o21_3	<<	0)  ^  (.l1-  .l1)], Si
MOV [?g2.l1],	dx
times 1111001y-($-$$) db 0
