// The disassembler: one instruction of the image as NASM writes it for the
// 8086, and the columns an instruction line begins with, in the trace and
// in the debugger's listing alike. It reads filebuf through fetch and
// changes nothing.
#pragma once

// What disasm gives for the instruction at an image offset.
struct insn {
    int len;        // the bytes tamrel takes (1 for an unsupported opcode)
    int more;       // bytes after them that an 8086 takes too: the
                    // displacement of a memory form of 87, 88 or 89
    bool known;     // a supported opcode; else text is a db of the byte
    char text[32];  // NASM syntax, lower case: "mov ah,0x9", "jmp short 0x105"
};

// The instruction at image offset pos; jump targets are program addresses
// (image offset + 0100h). Bytes outside the buffer read 0, as for parse.
insn disasm(int pos);

// The byte at pos as data, as disasm gives an unsupported opcode: db 0x42.
insn disasm_db(int pos);

// The room insn_columns needs.
constexpr int insn_cols = 64;

// The columns of an instruction line at out: image offset and program
// address (four hex digits at least, a minus sign in front of the image),
// the bytes tamrel took for in (and in parentheses those an 8086 takes
// too), and its text, each padded to its width. Without an instruction the
// bytes and text are blank. Gives the length, padding included.
int insn_columns(char* out, int pos, const insn* in);

// Pieces of a line written by hand, at p; each gives the end of what it
// wrote. Hex digits are lower case.
inline constexpr char hex_digit[] = "0123456789abcdef";

// Two hex digits of v & 0FFh.
inline char* put_hex2(char* p, unsigned v) {
    p[0] = hex_digit[v >> 4 & 15];
    p[1] = hex_digit[v & 15];
    return p + 2;
}

// Four hex digits of v & 0FFFFh.
inline char* put_hex4(char* p, unsigned v) {
    put_hex2(p, v >> 8);
    return put_hex2(p + 2, v);
}

// The characters of s, without its terminating zero.
inline char* put_str(char* p, const char* s) {
    while (*s) *p++ = *s++;
    return p;
}
