; Reads a third key, which no test gives.
        org     100h
        mov     ah, 01h
        int     21h
        mov     ah, 08h
        int     21h
        mov     dl, al
        mov     ah, 08h
        int     21h
        mov     ah, 02h
        int     21h
        int     20h
