; Prints Hello but never ends: the scan runs off the end of the image.
        org     100h
        mov     ah, 09h
        mov     dx, text
        int     21h
        jmp     short over
text:   db      "Hello$"
over:
