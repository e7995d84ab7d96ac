; Lesson 5: a key run as the DOS function number.
        org     100h

        mov     ah, 02h         ; function 02h: write the character in DL
        mov     dl, '?'
        int     21h             ; "?"
        mov     ah, 08h         ; function 08h: read a key without echo
        int     21h             ; AX := the key
        mov     dl, '.'         ; DL := "." for what follows
        mov     ah, al          ; AH := the key: the next function
        int     21h             ; 00h ends here; 02h writes "."; most do nothing
        mov     ah, 02h
        int     21h             ; "."
        int     20h             ; ends
