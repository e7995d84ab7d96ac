; filter.com: copies standard input to standard output, byte for byte,
; until a 00h key or the end of input.
; Build: nasm -f bin -o filter.com filter.asm
; Run:   tamrel filter.com < file
; Output (keys from filter.in, output in filter.out): the input, then
;   the newline and "Program terminated normally" that end every run
;   through function 00h.
        cpu     8086
        org     100h

next:   mov     ax, 0800h       ; AH := 08h, read a key without echo; AL := 00h
        int     21h             ; AX := key code (AH = 0); at the end of input
                                ; AX is left alone, so AL is still 00h
        mov     dl, al          ; DL := the key
        mov     ah, al          ; AH := the key: its code is the next function
        int     21h             ; a key of 00h, or the end of input, terminates
        mov     ah, 02h         ; function 02h: write character
        int     21h             ; writes DL, the key
        jmp     short next      ; EB EF: the next key (0011h - 11h)

; There is no compare in the subset, so the key is run as a function
; number, as in keyecho.asm; clearing AL before each read makes the end of
; input look like a 00h key. Of the 256 codes only six are functions that
; do something: 00h ends the copy, Tab (09h) writes the string at
; DX = 0009h, which is nothing, and four change the copy: 01h reads the
; next byte and writes it before the 01h, 02h is written twice, 05h adds
; the printer's write-fault line, and 08h swallows the byte after it.
; Text files hold none of these four.
