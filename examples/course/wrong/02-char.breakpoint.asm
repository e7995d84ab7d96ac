; Stops at a breakpoint instead of ending.
        org     100h
        mov     ah, 02h
        mov     dl, 'H'
        int     21h
        mov     dl, 'i'
        int     21h
        mov     dl, '!'
        int     21h
        int3
