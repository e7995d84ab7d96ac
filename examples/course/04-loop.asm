; Lesson 4: writes "*" for ever.
        org     100h

        mov     ah, 02h         ; function 02h: write the character in DL
        mov     dl, '*'         ; DL := "*"
again:  int     21h             ; writes "*"
        jmp     short again     ; EB FC: back to the int 21h
