// The disassembler: one instruction of the image as NASM writes it for the
// 8086, for the instruction trace. It reads filebuf through fetch and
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
