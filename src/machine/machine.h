// The machine state: the register file and the image buffer, and the
// helpers that read operands from the image and halves of registers. The
// interpreter and the DOS services both work on it; it needs nothing.
#pragma once

#include <array>
#include <cstdint>

// Register codes, in 8086 encoding order, so they index reg directly.
enum : int { AX, CX, DX, BX, SP, BP, SI, DI };
// Byte-register codes: 0..3 the low halves of AX..BX, 4..7 the high halves.
enum : int { AL, CL, DL, BL, AH, CH, DH, BH };

extern std::array<std::uint16_t, 8> reg;
extern std::array<std::uint8_t, 0x10000> filebuf;

// Every byte at an image offset outside filebuf reads 0, like the bytes
// beyond the image, so no instruction can read outside the buffer.
inline int fetch(int pos) {
    if (static_cast<unsigned>(pos) < filebuf.size()) [[likely]]
        return filebuf[static_cast<unsigned>(pos)];
    return 0;
}

// 16-bit operand at pos: low byte first.
inline std::uint16_t address(int pos) {
    const unsigned p = static_cast<unsigned>(pos);
    if (p < filebuf.size() - 1)  // both bytes inside: one test, not two
        return static_cast<std::uint16_t>(filebuf[p] | filebuf[p + 1] << 8);
    return static_cast<std::uint16_t>(fetch(pos) | fetch(pos + 1) << 8);
}

inline void xchg(std::uint16_t& a, std::uint16_t& b) {
    const std::uint16_t t = a;
    a = b;
    b = t;
}

// The high half is a shift by 8, the low one by 0: computed, not branched
// on, since the byte register an instruction names is data.
inline int getb(int code) {
    const unsigned w = reg[static_cast<unsigned>(code & 3)];
    return static_cast<int>(w >> (code & 4) * 2 & 0xFF);
}

inline void setb(int code, int v) {
    std::uint16_t& w = reg[static_cast<unsigned>(code & 3)];
    const unsigned shift = static_cast<unsigned>(code & 4) * 2;
    const unsigned b = static_cast<unsigned>(v) & 0xFF;
    w = static_cast<std::uint16_t>((w & ~(0xFFu << shift)) | b << shift);
}
