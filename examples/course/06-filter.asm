; Lesson 6: copies keys to the output until a 00h key.
        org     100h

next:   mov     ah, 08h         ; function 08h: read a key without echo
        int     21h             ; AX := the key
        mov     dl, al          ; DL := the key
        mov     ah, al          ; AH := the key: the next function
        int     21h             ; 00h terminates; most keys do nothing
        mov     ah, 02h         ; function 02h: write the character in DL
        int     21h             ; writes the key
        jmp     short next      ; the next key
