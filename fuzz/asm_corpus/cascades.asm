org 100h
mov ax, x
x: frob
y equ 1/0
dw y
align 4
db 10 dup (0)
mov ax, offset x
db ?
db 1e3
