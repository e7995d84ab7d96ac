; illegal.com: ends with the unsupported terminate function and runs into
; its text.
; Build: nasm -f bin -o illegal.com illegal.asm
; Run:   tamrel illegal.com
; Output (illegal.out, the report's line in CP932 Japanese):
;   ByeTamrel(仮)CPUは不正命令を検出しました。
;    OF: 0x000b
;    OP: 0x42
        cpu     8086
        org     100h

        mov     ah, 09h         ; function 09h: write $-string
        mov     dx, text        ; program offset of the text (010Bh, image offset 0Bh)
        int     21h             ; writes "Bye"
        mov     ah, 4Ch         ; function 4Ch: terminate with return code
        int     21h             ; not offered: does nothing

; The scan goes on into the text: "B" (42h) at image offset 0Bh is no
; supported opcode, so tamrel reports it (a line in CP932 Japanese, then
; OF and OP).
text:   db      "Bye$"
