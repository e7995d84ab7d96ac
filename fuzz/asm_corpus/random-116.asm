 org  0b100000000
?g0	TIMES	2 nop
	mOV	cx , 'tb'	+	(n0	+	-((?g0  -	$?g0) %% 0h2)  *  0t_4)
	NOP  ; 35o//04H
 mov ['Q']  ,si
times	(($-$$) &	0d3)   nop
	; a comment, mov [?g0]	,	BX
	; a comment, mov   al  ,	cl
n0 EQU $032
n1 EQU $023
