org 0h200
[CPU 8086]
g#0:
.l1	nop
 ; a comment, tIMEs	0 db 0t31	-	$017
 MOV   [(g1)	+	bp] ,	di   ; 'U'	-	0CH  *  0X4 * 0t_4	//	0x_1
g1  mov	ax  ,[(~(-(015h  ^  163) %% 02H)&0d255)]
  MOV   aH  ,	0h6
.l1:
TIMES 0xf-($-$$) db 0
