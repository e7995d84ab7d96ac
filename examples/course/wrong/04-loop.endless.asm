; Jumps back past the int 21h: a loop that does nothing, which tamrel stops.
        org     100h
        mov     ah, 02h
        mov     dl, '*'
        int     21h
again:  nop
        jmp     short again
