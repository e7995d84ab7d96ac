cpu 8086
 org   0100_H
g#0  JMP   sHoRT g#0
 int  0XF_5
n0  equ g#0-g#0
n1 EQU 39_d