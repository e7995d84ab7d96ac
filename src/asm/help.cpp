// The help table: every row README's tables and the editor's hover show.
#include "asm/help.h"

#include <iterator>

// clang-format off
const help_row help_rows[] = {
    // What tamrel runs: the opcodes.
    {help_opcode, "nop", {"90", "NOP", "nothing", "1"}},
    {help_opcode, "xchg", {"91, 92, 93", "XCHG AX, CX/DX/BX", "exchange", "1"}},
    {help_opcode, "mov", {"B0–B7", "MOV AL/CL/DL/BL/AH/CH/DH/BH, imm8", "byte register := imm8", "2"}},
    {help_opcode, "mov", {"B8–BB", "MOV AX/CX/DX/BX, imm16", "register := imm16", "3"}},
    {help_opcode, "mov", {"A1", "MOV AX, [addr16]", "AX := addr16 itself; prints `MOV_AX_P: xxxx`", "3"}},
    {help_opcode, "mov", {"8B", "MOV r16, [addr16]", "ModRM 06/0E/16/1E/26/2E/36/3E: AX/CX/DX/BX/SP/BP/SI/DI := addr16; prints `MOV_X_P: xxxx` for every ModRM", "4"}},
    {help_opcode, "mov", {"89", "MOV r/m16, r16", "register forms (ModRM C0–FF) only", "2"}},
    {help_opcode, "mov", {"88", "MOV r/m8, r8", "register forms only", "2"}},
    {help_opcode, "xchg", {"87", "XCHG r16, r/m16", "register forms only", "2"}},
    {help_opcode, "int3", {"CC, CD 03", "INT 3", "stops: `tamrel: [breakpoint]@int3`", "—"}},
    {help_opcode, "int", {"CD 20", "INT 20h", "stops: `Program terminated normally`", "—"}},
    {help_opcode, "int", {"CD 21", "INT 21h", "DOS function in AH (below)", "2"}},
    {help_opcode, "int", {"CD xx", "INT xx", "any other vector does nothing", "2"}},
    {help_opcode, "jmp", {"EB", "JMP short rel8", "jumps −126…+129 bytes from the EB", "—"}},

    // The INT 21h functions, by AH.
    {help_dos, "00h", {"00h", "terminate", "`Program terminated normally`", ""}},
    {help_dos, "01h", {"01h", "read key with echo", "AX := key code (AH = 0); the key is echoed", ""}},
    {help_dos, "02h", {"02h", "write character", "writes DL", ""}},
    {help_dos, "05h", {"05h", "printer output", "writes `Write fault error writing device PRN`", ""}},
    {help_dos, "08h", {"08h", "read key without echo", "AX := key code (AH = 0)", ""}},
    {help_dos, "09h", {"09h", "write string", "writes from program offset DX up to the first `$`", ""}},
    {help_dos, "", {"other", "—", "nothing (4Ch included)", ""}},

    // The instructions as NASM writes them.
    {help_nasm, "nop", {"`nop`", "90", "", ""}},
    {help_nasm, "xchg", {"`xchg ax, cx` / `dx` / `bx`", "91–93", "with SP, BP, SI or DI NASM writes 94–97, which tamrel does not run: write `db 87h, 0C4h` for `xchg ax, sp` (87 with ModRM C4) and so on", ""}},
    {help_nasm, "mov", {"`mov al, 12h` … `mov bh, 12h`", "B0–B7 ib", "", ""}},
    {help_nasm, "mov", {"`mov ax, 1234h` … `mov bx, 1234h`", "B8–BB iw", "SP, BP, SI and DI (BC–BF) are not run", ""}},
    {help_nasm, "mov", {"`mov ax, [1234h]`", "A1 iw", "AX := 1234h; prints `MOV_AX_P: 1234`", ""}},
    {help_nasm, "mov", {"`mov cx, [1234h]` … `mov di, [1234h]`", "8B 0E…3E iw", "the register := 1234h; prints `MOV_X_P: 1234`", ""}},
    {help_nasm, "db", {"`db 8Bh, 06h` + `dw 1234h`", "8B 06 iw", "AX := 1234h; NASM writes `mov ax, [1234h]` as A1", ""}},
    {help_nasm, "mov", {"`mov bx, ax` (any two 16-bit registers)", "89 C0–FF", "", ""}},
    {help_nasm, "mov", {"`mov dl, al` (any two 8-bit registers)", "88 C0–FF", "", ""}},
    {help_nasm, "xchg", {"`xchg bx, cx` (neither one AX)", "87 C0–FF", "", ""}},
    {help_nasm, "int3", {"`int3`, `int 3`", "CC, CD 03", "breakpoint: the run stops", ""}},
    {help_nasm, "int", {"`int 20h`", "CD 20", "terminates", ""}},
    {help_nasm, "int", {"`int 21h`", "CD 21", "the DOS function in AH", ""}},
    {help_nasm, "jmp", {"`jmp short label`", "EB rel8", "write `short`, so NASM never picks the longer E9", ""}},

    // The words of the hover alone: what, bytes, an example.
    {help_word, "nop", {"does nothing", "90", "`nop`", ""}},
    {help_word, "mov", {"puts a number, an address or a register's value into a register", "B0–BB, A1, 8B, 89, 88", "`mov dx, msg`", ""}},
    {help_word, "xchg", {"swaps two registers", "91–93, 87", "`xchg ax, bx`", ""}},
    {help_word, "int", {"calls a service: 20h ends the run, 21h the DOS function in AH, 3 stops at a breakpoint", "CD xx", "`int 21h`", ""}},
    {help_word, "int3", {"stops the run at a breakpoint", "CC", "`int3`", ""}},
    {help_word, "jmp", {"jumps to a label at most 126 bytes back or 129 on", "EB rel8", "`jmp short again`", ""}},
    {help_word, "short", {"asks for the two-byte jump, the only one tamrel runs", "EB rel8", "`jmp short again`", ""}},
    {help_word, "org", {"says where the image is loaded: a COM file's is 100h, so labels are the offsets DX wants", "none", "`org 100h`", ""}},
    {help_word, "db", {"puts bytes in the image: numbers, characters and strings", "the bytes given", "`msg: db 'Hi', 13, 10, '$'`", ""}},
    {help_word, "dw", {"puts 16-bit words in the image, low byte first", "two bytes each", "`dw 1234h`", ""}},
    {help_word, "times", {"repeats a line's bytes a number of times", "the line's bytes, that many times", "`times 4 nop`", ""}},
    {help_word, "equ", {"names a number: the label stands for it, no bytes are written", "none", "`count equ 5`", ""}},
    {help_word, "ax", {"16-bit register; AH and AL are its halves. Function keys come back in AX", "B8 iw (`mov ax, imm16`)", "`mov ax, 1234h`", ""}},
    {help_word, "bx", {"16-bit register; BH and BL are its halves", "BB iw (`mov bx, imm16`)", "`mov bx, ax`", ""}},
    {help_word, "cx", {"16-bit register; CH and CL are its halves", "B9 iw (`mov cx, imm16`)", "`mov cx, 10`", ""}},
    {help_word, "dx", {"16-bit register; DH and DL are its halves. Function 09h writes the string at DX", "BA iw (`mov dx, imm16`)", "`mov dx, msg`", ""}},
    {help_word, "sp", {"16-bit register; there is no stack, so it holds a value like any other", "8B 26 iw (`mov sp, [imm16]`)", "`mov bx, sp`", ""}},
    {help_word, "bp", {"16-bit register", "8B 2E iw (`mov bp, [imm16]`)", "`mov bp, ax`", ""}},
    {help_word, "si", {"16-bit register", "8B 36 iw (`mov si, [imm16]`)", "`mov si, ax`", ""}},
    {help_word, "di", {"16-bit register", "8B 3E iw (`mov di, [imm16]`)", "`mov di, ax`", ""}},
    {help_word, "al", {"the low byte of AX", "B0 ib", "`mov al, 'A'`", ""}},
    {help_word, "ah", {"the high byte of AX: INT 21h's function number", "B4 ib", "`mov ah, 09h`", ""}},
    {help_word, "bl", {"the low byte of BX", "B3 ib", "`mov bl, 1`", ""}},
    {help_word, "bh", {"the high byte of BX", "B7 ib", "`mov bh, 1`", ""}},
    {help_word, "cl", {"the low byte of CX", "B1 ib", "`mov cl, 1`", ""}},
    {help_word, "ch", {"the high byte of CX", "B5 ib", "`mov ch, 1`", ""}},
    {help_word, "dl", {"the low byte of DX: function 02h writes it", "B2 ib", "`mov dl, 'A'`", ""}},
    {help_word, "dh", {"the high byte of DX", "B6 ib", "`mov dh, 1`", ""}},
};
// clang-format on

const std::size_t help_count = std::size(help_rows);

int help_columns(help_table t) { return t == help_opcode ? 4 : 3; }
