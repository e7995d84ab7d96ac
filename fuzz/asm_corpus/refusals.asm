org 100h
db -'4'
dw 1, -"0", 2
db 0x2, +"7"
db -('4')
mov ax, 100 / (e - s)
s:
e:
K equ (b - a)
db 10 // K
a:
b:
