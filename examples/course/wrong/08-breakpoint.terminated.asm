; Ends normally instead of at the breakpoint.
        org     100h
        mov     ah, 09h
        mov     dx, text
        int     21h
        int     20h
text:   db      "Stop$"
