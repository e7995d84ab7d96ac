; Lesson 8: writes a word, then stops at a breakpoint.
        org     100h

        mov     ah, 09h         ; function 09h: write $-string
        mov     dx, text        ; DX := the address of the text (0108h)
        int     21h             ; writes "Stop"
        int3                    ; CC: "tamrel: [breakpoint]@int3", the end

text:   db      "Stop$"
