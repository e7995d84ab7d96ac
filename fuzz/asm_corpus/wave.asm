; wave.com: draws a zigzag of asterisks for ever.
; Build: nasm -f bin -o wave.com wave.asm
; Run:   tamrel wave.com | head -n 20
; Output: the eight lines of the text below, again and again (wave.out
;   holds the first 1,000 bytes). The run ends when the reader goes away:
;   a closed output pipe ends tamrel quietly.
        cpu     8086
        org     100h

        mov     ah, 09h         ; function 09h: write $-string
        mov     dx, text        ; program offset of the text (0109h, image offset 9)
again:  int     21h             ; writes the eight lines
        jmp     short again     ; EB FC: again (0009h - 4); the INT 21h in
                                ; the loop keeps the endless-loop guard away

text:   db      "*", 13, 10
        db      " *", 13, 10
        db      "  *", 13, 10
        db      "   *", 13, 10
        db      "    *", 13, 10
        db      "   *", 13, 10
        db      "  *", 13, 10
        db      " *", 13, 10, "$"
