g#0	MOV  bp  , [-(n0 %% 0o6	-	n0 % 04h  |  0X2  &  'yb'<<1)]
mov   cl ,  AL
.l2:
.l1:
n0 equ 0X44
times 0d143-($-$$) DB 0
