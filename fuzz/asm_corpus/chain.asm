org 100h
mov ax, c1
c1 equ c2
c2 equ c3
c3 equ c4
c4 equ c5
c5 equ c6
c6 equ c7
c7 equ c8
c8 equ c9
c9 equ c10
c10 equ c11
c11 equ c12
c12 equ c13
c13 equ c14
c14 equ c15
c15 equ c16
c16 equ c17
c17 equ c18
c18 equ c19
c19 equ c20
c20 equ c21
c21 equ c22
c22 equ c23
c23 equ c24
c24 equ c25
c25 equ c26
c26 equ c27
c27 equ c28
c28 equ c29
c29 equ c30
c30 equ c31
c31 equ c32
c32 equ c33
c33 equ c34
c34 equ c35
c35 equ c36
c36 equ c37
c37 equ c38
c38 equ c39
c39 equ c40
c40 equ b - a
a:
nop
b:
db 0t99, 99t, 0y101, 0q17, 0h1F, 0x_ff
?x: dw ?x, $ax
$ax: times 0 db 1/0
times 8-($-$$) db 0
