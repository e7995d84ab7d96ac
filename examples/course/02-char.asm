; Lesson 2: writes "Hi!" a character at a time with function 02h.
        org     100h

        mov     ah, 02h         ; function 02h: write the character in DL
        mov     dl, 'H'
        int     21h             ; "H"
        mov     dl, 'i'
        int     21h             ; "i"
        mov     dl, '!'
        int     21h             ; "!"
        int     20h             ; ends
