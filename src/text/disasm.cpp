// The disassembler for the instruction trace: an opcode table of forms, the
// 8086's ModRM operands, and NASM's spelling of each.
#include "text/disasm.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "machine/machine.h"

// How the bytes after an opcode are read and written out.
enum form : std::uint8_t {
    f_none,    // unsupported: db of the opcode byte
    f_nop,     // nop
    f_xchga,   // xchg ax,r16 — the register in the opcode's low bits
    f_movb,    // mov r8,imm8 — likewise
    f_movw,    // mov r16,imm16 — likewise
    f_moffs,   // mov ax,[addr16]
    f_movrm,   // mov r/m16,r16 — ModRM
    f_movrm8,  // mov r/m8,r8 — ModRM
    f_xchgrm,  // xchg r16,r/m16 — ModRM
    f_load,    // mov r16,r/m16 — ModRM, and tamrel always takes 4 bytes
    f_int3,    // int3
    f_int,     // int imm8
    f_jmp,     // jmp short rel8
};

struct row {
    form f;
    std::uint8_t len;  // the bytes tamrel takes
};

constexpr std::array<row, 256> make_rows() {
    std::array<row, 256> t{};
    for (auto& r : t) r = {f_none, 1};
    t[0x87] = {f_xchgrm, 2};                                          // XCHG r16, r/m16
    t[0x88] = {f_movrm8, 2};                                          // MOV r/m8, r8
    t[0x89] = {f_movrm, 2};                                           // MOV r/m16, r16
    t[0x8B] = {f_load, 4};                                            // MOV r16, r/m16
    t[0x90] = {f_nop, 1};                                             // NOP
    for (unsigned op = 0x91; op <= 0x93; ++op) t[op] = {f_xchga, 1};  // XCHG AX, CX/DX/BX
    t[0xA1] = {f_moffs, 3};                                           // MOV AX, [addr16]
    for (unsigned op = 0xB0; op <= 0xB7; ++op) t[op] = {f_movb, 2};   // MOV r8, imm8
    for (unsigned op = 0xB8; op <= 0xBB; ++op) t[op] = {f_movw, 3};   // MOV r16, imm16
    t[0xCC] = {f_int3, 1};                                            // INT 3
    t[0xCD] = {f_int, 2};                                             // INT imm8
    t[0xEB] = {f_jmp, 2};                                             // JMP short rel8
    return t;
}

constexpr std::array<row, 256> rows = make_rows();

static_assert(rows[0x8B].len == 4 && rows[0x89].len == 2 && rows[0xBB].len == 3);
static_assert(rows[0xBC].f == f_none && rows[0x94].f == f_none && rows[0x00].f == f_none);

// Register names, two letters each.
using names = std::array<char[3], 8>;
constexpr names reg16 = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
constexpr names reg8 = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};

static char* put_reg(char* p, const names& regs, unsigned code) {
    std::memcpy(p, regs[code], 2);
    return p + 2;
}
// The base of a memory operand by the rm field; mod 00 with rm 110 is a
// direct address instead.
constexpr std::array<const char*, 8> base = {"bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx"};

// The byte at pos of image, 0 outside it; the word there, low byte first.
static int byte_at(std::span<const std::uint8_t> image, int pos) {
    return static_cast<unsigned>(pos) < image.size() ? image[static_cast<unsigned>(pos)] : 0;
}
static unsigned word_at(std::span<const std::uint8_t> image, int pos) {
    return static_cast<unsigned>(byte_at(image, pos) | byte_at(image, pos + 1) << 8);
}

// 0x and v in hex without leading zeros, as NASM writes a number.
static char* put_num(char* p, unsigned v) { return put_hex(put(p, "0x"), v, 1); }

// The r/m operand of the ModRM byte m, whose displacement (if any) starts
// at image offset at, written at p; sets its length, 0 to 2 bytes, in disp.
// NASM picks the shortest encoding of an address, so a displacement that
// the bytes hold in a longer form than needed gets NASM's size hint:
// [byte bx+si+0x0] is 40 00, [word bx+0x12] is 87 12 00.
static char* operand(char* p, std::span<const std::uint8_t> image, int m, int at, const names& regs, int& disp) {
    const int mod = m >> 6, rm = m & 7;
    disp = 0;
    if (mod == 3) return put_reg(p, regs, static_cast<unsigned>(rm));
    const char* b = base[static_cast<unsigned>(rm)];
    *p++ = '[';
    if (mod == 0 && rm == 6) {
        disp = 2;
        p = put_num(p, word_at(image, at));
    } else if (mod == 0) {
        p = put_str(p, b);
    } else if (mod == 1) {
        disp = 1;
        const int d = static_cast<std::int8_t>(byte_at(image, at));
        if (d == 0 && rm != 6) p = put(p, "byte ");  // [bp] has only the form with a 0 byte
        p = put_str(p, b);
        *p++ = d < 0 ? '-' : '+';
        p = put_num(p, static_cast<unsigned>(d < 0 ? -d : d));
    } else {
        disp = 2;
        const unsigned d = word_at(image, at);
        if (d < 0x80 || d >= 0xFF80) p = put(p, "word ");  // NASM would take one signed byte
        p = put_str(p, b);
        *p++ = '+';
        p = put_num(p, d);
    }
    *p++ = ']';
    return p;
}

static insn db_of(std::span<const std::uint8_t> image, int pos) {
    insn in;
    in.len = 1;
    in.more = 0;
    in.known = false;
    char* t = put_num(put(in.text, "db "), static_cast<unsigned>(byte_at(image, pos)));
    *t = '\0';
    in.n = static_cast<int>(t - in.text);
    return in;
}

insn disasm_db(int pos) { return db_of(filebuf, pos); }

insn disasm(int pos) { return disasm(filebuf, pos); }

insn disasm(std::span<const std::uint8_t> image, int pos) {
    const int op = byte_at(image, pos);
    const row r = rows[static_cast<unsigned>(op)];
    if (r.f == f_none) return db_of(image, pos);
    insn in;
    in.len = r.len;
    in.more = 0;
    in.known = true;
    char* t = in.text;
    const int m = byte_at(image, pos + 1);
    const auto lo = static_cast<unsigned>(op & 7);
    const auto mreg = static_cast<unsigned>(m >> 3 & 7);
    int unused;
    switch (r.f) {
    case f_none: break;  // disasm_db's
    case f_nop: t = put(t, "nop"); break;
    case f_xchga: t = put_reg(put(t, "xchg ax,"), reg16, lo); break;
    case f_movb:
        t = put_reg(put(t, "mov "), reg8, lo);
        *t++ = ',';
        t = put_num(t, static_cast<unsigned>(m));
        break;
    case f_movw:
        t = put_reg(put(t, "mov "), reg16, lo);
        *t++ = ',';
        t = put_num(t, word_at(image, pos + 1));
        break;
    case f_moffs:
        t = put_num(put(t, "mov ax,["), word_at(image, pos + 1));
        *t++ = ']';
        break;
    case f_movrm:
        t = operand(put(t, "mov "), image, m, pos + 2, reg16, in.more);
        *t++ = ',';
        t = put_reg(t, reg16, mreg);
        break;
    case f_movrm8:
        t = operand(put(t, "mov "), image, m, pos + 2, reg8, in.more);
        *t++ = ',';
        t = put_reg(t, reg8, mreg);
        break;
    case f_xchgrm:  // NASM's order: the reg field first
        t = put_reg(put(t, "xchg "), reg16, mreg);
        *t++ = ',';
        t = operand(t, image, m, pos + 2, reg16, in.more);
        break;
    case f_load:  // tamrel takes all 4 bytes whatever the 8086 would
        t = put_reg(put(t, "mov "), reg16, mreg);
        *t++ = ',';
        t = operand(t, image, m, pos + 2, reg16, unused);
        break;
    case f_int3: t = put(t, "int3"); break;
    case f_int: t = put_num(put(t, "int "), static_cast<unsigned>(m)); break;
    case f_jmp: t = put_num(put(t, "jmp short "), static_cast<unsigned>(pos + 0x100 + 2 + static_cast<std::int8_t>(m))); break;
    }
    *t = '\0';
    in.n = static_cast<int>(t - in.text);
    return in;
}

// A position: four hex digits at least, a minus sign in front of the image.
static char* put_pos(char* p, int pos) {
    if (static_cast<unsigned>(pos) < 0x10000) return put_hex4(p, static_cast<unsigned>(pos));
    if (pos < 0) *p++ = '-';
    return put_hex(p, static_cast<unsigned>(pos < 0 ? -pos : pos), 4);
}

int insn_columns(char* out, int pos, const insn* in) {
    char* p = put_pos(out, pos);
    *p++ = ' ';
    p = put_pos(p, pos + 0x100);
    // Two blanks, the bytes in 13, a blank, the text in 27: blank first,
    // then written over.
    constexpr int bytes_at = 2, text_at = bytes_at + 14, width = text_at + 27;
    std::memset(p, ' ', width);
    if (!in) return static_cast<int>(p + width - out);
    char* b = p + bytes_at;
    b = put_hex2(b, static_cast<unsigned>(fetch(pos)));
    for (int i = 1; i < in->len; ++i) {
        *b++ = ' ';
        b = put_hex2(b, static_cast<unsigned>(fetch(pos + i)));
    }
    for (int i = 0; i < in->more; ++i) {
        *b++ = ' ';
        if (i == 0) *b++ = '(';
        b = put_hex2(b, static_cast<unsigned>(fetch(pos + in->len + i)));
    }
    if (in->more) *b++ = ')';
    std::memcpy(p + text_at, in->text, static_cast<std::size_t>(in->n));
    return static_cast<int>(p - out) + (in->n > 27 ? text_at + in->n : width);
}
