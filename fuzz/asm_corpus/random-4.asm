	org	400o
g#0:   int3
  .l1:	times	0h3 noP   ; n0 + (~(0d_3 + 'wb')&255t)
n0 EQU 0xc
