  org 256
SECTION .text
_g0:  
	mov	sP	, si
n0:	EQU  'E'
 .l1:	TIMES (($-$$)&  3)   NOP
.l2:  mov   dh,  bl
	mov   ah  ,  ch ; 0d18  //  0q_11  -  (.l1 -	_g0.l1)  -  11110y  ^  1
 Mov [(n0) +	bp+di]	,	di
 NOP
xchg	dI	,	dx

g@1: 
  int   0d30
 mov  AX	, [_g0.l1]   ; 1d
g#2   mov	[(g@3.l1-  _g0.l2)]	,cx
	mov   dh,  n0

	int3
	times   0x_1	NOP
  int 0y_101100
g@3:   mOv   [byte (84) +	bp+di] ,BH
.l1:   MOV	dh	, cl
