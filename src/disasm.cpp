// The disassembler for the instruction trace: an opcode table of forms, the
// 8086's ModRM operands, and NASM's spelling of each.
#include "disasm.h"

#include <array>
#include <cstdint>

#include "machine.h"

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

constexpr std::array<const char*, 8> reg16 = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
constexpr std::array<const char*, 8> reg8 = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
// The base of a memory operand by the rm field; mod 00 with rm 110 is a
// direct address instead.
constexpr std::array<const char*, 8> base = {"bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx"};

// 0x and v in hex without leading zeros, as NASM writes a number.
static char* put_num(char* p, unsigned v) {
    int n = 1;
    while (n < 8 && v >> 4 * n) ++n;
    *p++ = '0';
    *p++ = 'x';
    while (n-- > 0) *p++ = hex_digit[v >> 4 * n & 15];
    return p;
}

// The r/m operand of the ModRM byte m, whose displacement (if any) starts
// at image offset at, written at p; sets its length, 0 to 2 bytes, in disp.
// NASM picks the shortest encoding of an address, so a displacement that
// the bytes hold in a longer form than needed gets NASM's size hint:
// [byte bx+si+0x0] is 40 00, [word bx+0x12] is 87 12 00.
static char* operand(char* p, int m, int at, const std::array<const char*, 8>& regs, int& disp) {
    const int mod = m >> 6, rm = m & 7;
    disp = 0;
    if (mod == 3) return put_str(p, regs[static_cast<unsigned>(rm)]);
    const char* b = base[static_cast<unsigned>(rm)];
    *p++ = '[';
    if (mod == 0 && rm == 6) {
        disp = 2;
        p = put_num(p, address(at));
    } else if (mod == 0) {
        p = put_str(p, b);
    } else if (mod == 1) {
        disp = 1;
        const int d = static_cast<std::int8_t>(fetch(at));
        if (d == 0 && rm != 6) p = put_str(p, "byte ");  // [bp] has only the form with a 0 byte
        p = put_str(p, b);
        *p++ = d < 0 ? '-' : '+';
        p = put_num(p, static_cast<unsigned>(d < 0 ? -d : d));
    } else {
        disp = 2;
        const unsigned d = address(at);
        if (d < 0x80 || d >= 0xFF80) p = put_str(p, "word ");  // NASM would take one signed byte
        p = put_str(p, b);
        *p++ = '+';
        p = put_num(p, d);
    }
    *p++ = ']';
    return p;
}

insn disasm_db(int pos) {
    insn in{1, 0, false, {}};
    *put_num(put_str(in.text, "db "), static_cast<unsigned>(fetch(pos))) = '\0';
    return in;
}

insn disasm(int pos) {
    const int op = fetch(pos);
    if (rows[static_cast<unsigned>(op)].f == f_none) return disasm_db(pos);
    const row r = rows[static_cast<unsigned>(op)];
    insn in{r.len, 0, r.f != f_none, {}};
    char* t = in.text;
    const int m = fetch(pos + 1);
    const auto lo = static_cast<unsigned>(op & 7);
    const auto mreg = static_cast<unsigned>(m >> 3 & 7);
    int unused;
    switch (r.f) {
    case f_none: break;  // disasm_db's
    case f_nop: t = put_str(t, "nop"); break;
    case f_xchga: t = put_str(put_str(t, "xchg ax,"), reg16[lo]); break;
    case f_movb:
        t = put_str(put_str(t, "mov "), reg8[lo]);
        *t++ = ',';
        t = put_num(t, static_cast<unsigned>(m));
        break;
    case f_movw:
        t = put_str(put_str(t, "mov "), reg16[lo]);
        *t++ = ',';
        t = put_num(t, address(pos + 1));
        break;
    case f_moffs:
        t = put_num(put_str(t, "mov ax,["), address(pos + 1));
        *t++ = ']';
        break;
    case f_movrm:
        t = operand(put_str(t, "mov "), m, pos + 2, reg16, in.more);
        *t++ = ',';
        t = put_str(t, reg16[mreg]);
        break;
    case f_movrm8:
        t = operand(put_str(t, "mov "), m, pos + 2, reg8, in.more);
        *t++ = ',';
        t = put_str(t, reg8[mreg]);
        break;
    case f_xchgrm:  // NASM's order: the reg field first
        t = put_str(put_str(t, "xchg "), reg16[mreg]);
        *t++ = ',';
        t = operand(t, m, pos + 2, reg16, in.more);
        break;
    case f_load:  // tamrel takes all 4 bytes whatever the 8086 would
        t = put_str(put_str(t, "mov "), reg16[mreg]);
        *t++ = ',';
        t = operand(t, m, pos + 2, reg16, unused);
        break;
    case f_int3: t = put_str(t, "int3"); break;
    case f_int: t = put_num(put_str(t, "int "), static_cast<unsigned>(m)); break;
    case f_jmp: t = put_num(put_str(t, "jmp short "), static_cast<unsigned>(pos + 0x100 + 2 + static_cast<std::int8_t>(m))); break;
    }
    *t = '\0';
    return in;
}

// A position: four hex digits at least, a minus sign in front of the image.
static char* put_pos(char* p, int pos) {
    if (pos < 0) *p++ = '-';
    const unsigned v = static_cast<unsigned>(pos < 0 ? -pos : pos);
    int n = 4;
    while (n < 8 && v >> 4 * n) ++n;
    while (n-- > 0) *p++ = hex_digit[v >> 4 * n & 15];
    return p;
}

// Blanks from p up to width characters after from (none when it is past).
static char* pad(char* from, char* p, int width) {
    while (p < from + width) *p++ = ' ';
    return p;
}

int insn_columns(char* out, int pos, const insn* in) {
    char* p = put_pos(out, pos);
    *p++ = ' ';
    p = put_pos(p, pos + 0x100);
    *p++ = ' ';
    *p++ = ' ';
    char* const bytes = p;
    if (in) {
        for (int i = 0; i < in->len; ++i) {
            if (i) *p++ = ' ';
            p = put_hex2(p, static_cast<unsigned>(fetch(pos + i)));
        }
        for (int i = 0; i < in->more; ++i) {
            *p++ = ' ';
            if (i == 0) *p++ = '(';
            p = put_hex2(p, static_cast<unsigned>(fetch(pos + in->len + i)));
        }
        if (in->more) *p++ = ')';
    }
    p = pad(bytes, p, 13);
    *p++ = ' ';
    char* const text = p;
    if (in) p = put_str(p, in->text);
    p = pad(text, p, 27);
    return static_cast<int>(p - out);
}
