// The disassembler: one instruction of the image as NASM writes it for the
// 8086, and the columns an instruction line begins with, in the trace and
// in the debugger's listing alike. It reads filebuf through fetch and
// changes nothing.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// What disasm gives for the instruction at an image offset.
struct insn {
    int len;        // the bytes tamrel takes (1 for an unsupported opcode)
    int more;       // bytes after them that an 8086 takes too: the
                    // displacement of a memory form of 87, 88 or 89
    bool known;     // a supported opcode; else text is a db of the byte
    int n;          // the length of text
    char text[32];  // NASM syntax, lower case: "mov ah,0x9", "jmp short 0x105"
};

// The instruction at image offset pos; jump targets are program addresses
// (image offset + 0100h). Bytes outside the buffer read 0, as for parse.
insn disasm(int pos);

// The same for the bytes of image, which need not be the machine's: bytes
// beyond it read 0.
insn disasm(std::span<const std::uint8_t> image, int pos);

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
// wrote. Hex digits are lower case, from a table of each byte's two.
inline constexpr auto hex_pairs = [] {
    std::array<std::array<char, 2>, 256> t{};
    for (unsigned v = 0; v < 256; ++v) t[v] = {"0123456789abcdef"[v >> 4], "0123456789abcdef"[v & 15]};
    return t;
}();

// Two hex digits of v & 0FFh.
inline char* put_hex2(char* p, unsigned v) {
    std::memcpy(p, hex_pairs[v & 0xFF].data(), 2);
    return p + 2;
}

// Four hex digits of v & 0FFFFh.
inline char* put_hex4(char* p, unsigned v) {
    char t[4];
    std::memcpy(t, hex_pairs[v >> 8 & 0xFF].data(), 2);
    std::memcpy(t + 2, hex_pairs[v & 0xFF].data(), 2);
    std::memcpy(p, t, 4);
    return p + 4;
}

// v in hex without leading zeros, but at least min digits (1 to 8).
inline char* put_hex(char* p, unsigned v, int min) {
    char t[8];
    put_hex4(put_hex4(t, v >> 16), v);
    int n = (static_cast<int>(std::bit_width(v)) + 3) / 4;
    if (n < min) n = min;
    for (int i = 0; i < n; ++i) p[i] = t[8 - n + i];
    return p + n;
}

// The characters of s, without its terminating zero.
inline char* put_str(char* p, const char* s) {
    while (*s) *p++ = *s++;
    return p;
}

// The characters of a string literal, copied whole.
template <std::size_t N>
inline char* put(char* p, const char (&s)[N]) {
    std::memcpy(p, s, N - 1);
    return p + N - 1;
}
