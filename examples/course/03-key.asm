; Lesson 3: reads a key with echo, a key without, and writes the second.
        org     100h

        mov     ah, 01h         ; function 01h: read a key and show it
        int     21h             ; AX := the first key, shown
        mov     ah, 08h         ; function 08h: read a key, show nothing
        int     21h             ; AX := the second key
        mov     dl, al          ; DL := the second key
        mov     ah, 02h         ; function 02h: write the character in DL
        int     21h             ; writes it
        int     20h             ; ends
