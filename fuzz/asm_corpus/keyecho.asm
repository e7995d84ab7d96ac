; keyecho.com: shows every key until one whose code is 00h.
; Build: nasm -f bin -o keyecho.com keyecho.asm
; Run:   printf 'echo me\n\0' | tamrel keyecho.com
; Output (keys from keyecho.in, output in keyecho.out):
;   echo me
;
;   Program terminated normally
        cpu     8086
        org     100h

next:   mov     ah, 08h         ; function 08h: read a key without echo
        int     21h             ; AX := key code (AH = 0)
        mov     dl, al          ; DL := the key
        mov     ah, al          ; AH := the key: its code is the next function
        int     21h             ; a key of 00h terminates; most codes do nothing
        mov     ah, 02h         ; function 02h: write character
        int     21h             ; writes DL, the key
        jmp     short next      ; EB F0: the next key (0010h - 10h)

; There is no compare in the subset, so the key itself is run as a
; function number. On a terminal an arrow or F key ends it (its first
; code is 00h), and so does Ctrl+Space; from a pipe a NUL byte does.
; Keys whose code is a function number also run that function: Ctrl+A
; (01h) reads another key and shows it, Ctrl+B (02h) shows the key twice,
; Ctrl+E (05h) prints the write-fault line, Backspace (08h) swallows the
; next key, and Tab (09h) writes the string at DX = 0009h: nothing.
; At the end of input a read leaves AX as it was, so the last key is
; shown again and again: end the input with a NUL (filter.asm ends at the
; end of input as well).
