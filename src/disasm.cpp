// The disassembler for the instruction trace: an opcode table of forms, the
// 8086's ModRM operands, and NASM's spelling of each.
#include "disasm.h"

#include <array>
#include <cstdint>
#include <cstdio>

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

// The r/m operand of the ModRM byte m, whose displacement (if any) starts
// at image offset at; gives the displacement's length, 0 to 2 bytes.
// NASM picks the shortest encoding of an address, so a displacement that
// the bytes hold in a longer form than needed gets NASM's size hint:
// [byte bx+si+0x0] is 40 00, [word bx+0x12] is 87 12 00.
static int operand(char* out, std::size_t n, int m, int at, const std::array<const char*, 8>& regs) {
    const int mod = m >> 6, rm = m & 7;
    if (mod == 3) {
        std::snprintf(out, n, "%s", regs[static_cast<unsigned>(rm)]);
        return 0;
    }
    const char* b = base[static_cast<unsigned>(rm)];
    if (mod == 0 && rm == 6) {
        std::snprintf(out, n, "[0x%x]", static_cast<unsigned>(address(at)));
        return 2;
    }
    if (mod == 0) {
        std::snprintf(out, n, "[%s]", b);
        return 0;
    }
    if (mod == 1) {
        const int d = static_cast<std::int8_t>(fetch(at));
        const char* hint = d == 0 && rm != 6 ? "byte " : "";  // [bp] has only the form with a 0 byte
        std::snprintf(out, n, "[%s%s%c0x%x]", hint, b, d < 0 ? '-' : '+', static_cast<unsigned>(d < 0 ? -d : d));
        return 1;
    }
    const unsigned d = address(at);
    const bool fits = d < 0x80 || d >= 0xFF80;  // NASM would take one signed byte
    std::snprintf(out, n, "[%s%s+0x%x]", fits ? "word " : "", b, d);
    return 2;
}

insn disasm(int pos) {
    const int op = fetch(pos);
    const row r = rows[static_cast<unsigned>(op)];
    insn in{r.len, 0, r.f != f_none, {}};
    char* t = in.text;
    const std::size_t n = sizeof in.text;
    const int m = fetch(pos + 1);
    const auto lo = static_cast<unsigned>(op & 7);
    const auto mreg = static_cast<unsigned>(m >> 3 & 7);
    char rm[24];
    switch (r.f) {
    case f_none: std::snprintf(t, n, "db 0x%x", static_cast<unsigned>(op)); break;
    case f_nop: std::snprintf(t, n, "nop"); break;
    case f_xchga: std::snprintf(t, n, "xchg ax,%s", reg16[lo]); break;
    case f_movb: std::snprintf(t, n, "mov %s,0x%x", reg8[lo], static_cast<unsigned>(m)); break;
    case f_movw: std::snprintf(t, n, "mov %s,0x%x", reg16[lo], static_cast<unsigned>(address(pos + 1))); break;
    case f_moffs: std::snprintf(t, n, "mov ax,[0x%x]", static_cast<unsigned>(address(pos + 1))); break;
    case f_movrm:
        in.more = operand(rm, sizeof rm, m, pos + 2, reg16);
        std::snprintf(t, n, "mov %s,%s", rm, reg16[mreg]);
        break;
    case f_movrm8:
        in.more = operand(rm, sizeof rm, m, pos + 2, reg8);
        std::snprintf(t, n, "mov %s,%s", rm, reg8[mreg]);
        break;
    case f_xchgrm:
        in.more = operand(rm, sizeof rm, m, pos + 2, reg16);
        std::snprintf(t, n, "xchg %s,%s", reg16[mreg], rm);  // NASM's order: the reg field first
        break;
    case f_load:  // tamrel takes all 4 bytes whatever the 8086 would
        operand(rm, sizeof rm, m, pos + 2, reg16);
        std::snprintf(t, n, "mov %s,%s", reg16[mreg], rm);
        break;
    case f_int3: std::snprintf(t, n, "int3"); break;
    case f_int: std::snprintf(t, n, "int 0x%x", static_cast<unsigned>(m)); break;
    case f_jmp: {
        const int target = pos + 0x100 + 2 + static_cast<std::int8_t>(m);
        std::snprintf(t, n, "jmp short 0x%x", static_cast<unsigned>(target));
        break;
    }
    }
    return in;
}
