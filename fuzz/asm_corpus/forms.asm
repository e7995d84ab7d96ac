        cpu 8086
        bits 16
        org 100h
n       equ 5
start:  mov ah, 9
        mov dx, text
        int 21h
.loop:  xchg ax, cx
        xchg bx, si
        mov [bx+si+n], ax
        mov cx, [1234h]
        mov ax, [text]
        mov al, 'A' + (n << 2) & 0ffh
        jmp short .done
.done:  jmp start.loop
        times 3 db 0b101, 17q, $0ff
        dw $, $$, $-$$, text-start
text:   db "Hi", 13, 10, '$'
        int3
        int 20h
