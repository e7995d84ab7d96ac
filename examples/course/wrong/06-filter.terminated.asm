; Ends after the first key instead of copying on.
        org     100h
        mov     ah, 08h
        int     21h
        mov     dl, al
        mov     ah, 02h
        int     21h
        int     20h
