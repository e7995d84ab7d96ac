ORG  0x200
g0:	INT3
	.l1:	TIMES 0b11   DB (4	&	0xe	-	22q	-	32d)   ; (~(2  /  08H	//	06H)&0ffh)//(g0.l2-.l1+1)  /  0X2
  xCHG   ax,	dx
  ; a comment, mov   [si+bx]  ,	CH
	.l2 Db  (05_H | 0y101110+032h)
