; hello.com: writes "Hello" with the DOS string function, then terminates.
; Build: nasm -f bin -o hello.com hello.asm
; Run:   tamrel hello.com
; Output (hello.out):
;   Hello
;   Program terminated normally
        cpu     8086
        org     100h            ; a COM program starts at program offset 0100h

        mov     ah, 09h         ; function 09h: write $-string
        mov     dx, text        ; program offset of the text (0109h, image offset 9)
        int     21h             ; writes "Hello"
        int     20h             ; "Program terminated normally"

text:   db      "Hello$"
