CPU 8086
org  0y1000000000
sECTIOn .text
g~0:  
  jmP   sHOrt   g~0.l2
  .l1 JMP  SHORT  $+9

.l2:
