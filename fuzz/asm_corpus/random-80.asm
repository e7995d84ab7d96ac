cpu 8086
 ORG	0y100000000
[Cpu 8086]
g?0	mov   [di+bp] , ch
  int3
 .l1:  times   01h DB 0t43	; 0h21
.l2:
n0 EQU 95d
n1 eqU 0x18
TiMEs 0t158-($-$$) db 0
