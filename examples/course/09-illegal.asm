; Lesson 9: ends with a function tamrel does not offer and runs into its text.
        org     100h

        mov     ah, 09h         ; function 09h: write $-string
        mov     dx, text        ; DX := the address of the text (010Bh)
        int     21h             ; writes "Bye"
        mov     ah, 4Ch         ; function 4Ch: terminate with a code
        int     21h             ; not offered: does nothing

text:   db      "Bye$"          ; "B" (42h) is no opcode tamrel runs
