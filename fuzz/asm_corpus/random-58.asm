CPU 8086
	org  0y_100000000
_g0:
  dw g?1 +  0h3
	xcHG   aX	, ax
g?1: XChg	bp  , CX
nop
g2:	jMp   _g0
n0:  EqU	('A'+51) & 016h
  jmp	SHORT	g2
xchg  bx  ,	cx

g3   nOP
n1	EQU g?1-_g0
InT3
TImEs $099-($-$$) Db 0