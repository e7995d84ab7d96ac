  ORG   0y100000000
g@0:   INT3
  .l1:  mov  [DI],bp
n0 equ 03EH
n1 EQu 53t
