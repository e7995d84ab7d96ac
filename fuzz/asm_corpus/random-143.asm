  org 0q400
g0	mov   [BP+SI+	('W')]	,  al
xchg	ax	, cx
  XCHG	bp ,  dx
  xchg   cx ,[BP + (g0.l1)]
  jmp g0.l1

 .l1: db 'N','a'
	mov  [SI+BX+(((0X11>>0x_0	&	(~(0t_145  ^  257d)&255) & 2o %% 2d %% 04h) %% 4t))] , AX
jmP SHORT g0.l1
	MOV  di	,	BX
