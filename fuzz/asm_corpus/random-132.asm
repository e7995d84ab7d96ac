[ORG  256d]
g0:
.l1:   mov  [si+bx +	(7)]	, al  ; 46q  /  (.l2-.l1+1) %% 9
 mov bH	,  ch ; (.l2- g0.l2)
.l2:
