; Lesson 7: the two loads that print a line.
        org     100h

        mov     ax, [2A2Ah]     ; A1: AX := 2A2Ah; prints "MOV_AX_P: 2a2a"
        mov     dx, [0021h]     ; 8B 16: DX := 0021h; prints "MOV_X_P: 0021"
        mov     ah, 02h         ; function 02h: write the character in DL
        int     21h             ; "!"
        int     20h             ; ends
