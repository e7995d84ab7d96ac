; breakpoint.com: writes a line, then stops at a breakpoint.
; Build: nasm -f bin -o breakpoint.com breakpoint.asm
; Run:   tamrel breakpoint.com
; Output (breakpoint.out):
;   Stopping at the breakpoint.
;   tamrel: [breakpoint]@int3
        cpu     8086
        org     100h

        mov     ah, 09h         ; function 09h: write $-string
        mov     dx, text        ; program offset of the text (010Ah, image offset 0Ah)
        int     21h             ; writes the line
        int3                    ; CC, breakpoint: "tamrel: [breakpoint]@int3", the end
        int     20h             ; never reached

text:   db      "Stopping at the breakpoint.", 13, 10, "$"

; "int 3" (CD 03), the two-byte form, stops the same way.
