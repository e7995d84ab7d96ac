; Lesson 1: writes "Hello" with the DOS string function, then ends.
        org     100h

        mov     ah, 09h         ; function 09h: write $-string
        mov     dx, text        ; DX := the address of the text (0109h)
        int     21h             ; writes "Hello"
        int     20h             ; ends: "Program terminated normally"

text:   db      "Hello$"
