; trace.com: the two loads that print a trace line, then one of the values.
; Build: nasm -f bin -o trace.com trace.asm
; Run:   tamrel trace.com
; Output (trace.out):
;   MOV_AX_P: 1234
;   MOV_X_P: 5678
;   MOV_X_P: 0041
;   A
;   Program terminated normally
        cpu     8086
        org     100h

        mov     ax, [1234h]     ; A1: AX := 1234h; prints "MOV_AX_P: 1234"
        mov     cx, [5678h]     ; 8B 0E: CX := 5678h; prints "MOV_X_P: 5678"
        mov     dx, [0041h]     ; 8B 16: DX := 0041h; prints "MOV_X_P: 0041"
        mov     ah, 02h         ; function 02h: write character
        int     21h             ; writes DL: "A"
        int     20h             ; "Program terminated normally"

; The operand is the value itself: tamrel has no data memory to read.
