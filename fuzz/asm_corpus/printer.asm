; printer.com: sends a character to the printer; tamrel answers with the
; write fault.
; Build: nasm -f bin -o printer.com printer.asm
; Run:   tamrel printer.com
; Output (printer.out):
;   To the printer: Write fault error writing device PRN
;
;   Program terminated normally
        cpu     8086
        org     100h

        mov     ah, 09h         ; function 09h: write $-string
        mov     dx, text        ; program offset of the text (010Fh, image offset 0Fh)
        int     21h             ; writes "To the printer: "
        mov     dl, "A"         ; the character "A"
        mov     ah, 05h         ; function 05h: printer output
        int     21h             ; "Write fault error writing device PRN"
        int     20h             ; "Program terminated normally"

text:   db      "To the printer: $"
