 ORG   256
g~0 xChG	SI,Bx
 nop	; 0o26  *  0o1 | (~(29  +  (~(n0 ^ 'D'//0X4)&255))&$0ff)
jmp   short  g~0
 mov  dx  ,di
 dB n0  ,"i" ; 17o
  xchg	sP,  CX	; 011h %% 0q__4
n0  equ	46_d
 jmp short  g~0 ; (0xFFFFFFFFFFFFFFFF+02h)
	mov [bp+di	+(n1)]  , dX
n1 EQU 17d