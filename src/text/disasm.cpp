// The disassembler: each opcode row's mnemonic and operands (machine/ops.h),
// the 8086's ModRM operands and NASM's spelling of each, for the trace, the
// debugger's listing and the assembler's image-to-source.
#include "text/disasm.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "machine/machine.h"
#include "machine/ops.h"

namespace {

// Register names, two letters each.
using names = std::array<char[3], 8>;
constexpr names reg16 = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
constexpr names reg8 = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};

char* put_reg(char* p, const names& regs, unsigned code) {
    std::memcpy(p, regs[code], 2);
    return p + 2;
}
// The base of a memory operand by the rm field; mod 00 with rm 110 is a
// direct address instead.
constexpr std::array<const char*, 8> base = {"bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx"};

// 0x and v in hex without leading zeros, as NASM writes a number.
char* put_num(char* p, unsigned v) { return put_hex(put(p, "0x"), v, 1); }

// The image's bytes, read as fetch and address read filebuf: 0 outside it.
struct bytes {
    std::span<const std::uint8_t> image;
    int at(int pos) const {
        if (static_cast<std::size_t>(static_cast<unsigned>(pos)) < image.size()) [[likely]]
            return image[static_cast<unsigned>(pos)];
        return 0;
    }
    unsigned word(int pos) const { return static_cast<unsigned>(at(pos) | at(pos + 1) << 8); }
};

// The r/m operand of the ModRM byte m, whose displacement (if any) starts
// at image offset at, written at p; sets its length, 0 to 2 bytes, in disp.
// NASM picks the shortest encoding of an address, so a displacement that
// the bytes hold in a longer form than needed gets NASM's size hint:
// [byte bx+si+0x0] is 40 00, [word bx+0x12] is 87 12 00.
char* operand(char* p, const bytes& b, int m, int at, const names& regs, int& disp) {
    const int mod = m >> 6, rm = m & 7;
    disp = 0;
    if (mod == 3) return put_reg(p, regs, static_cast<unsigned>(rm));
    const char* r = base[static_cast<unsigned>(rm)];
    *p++ = '[';
    if (mod == 0 && rm == 6) {
        disp = 2;
        p = put_num(p, b.word(at));
    } else if (mod == 0) {
        p = put_str(p, r);
    } else if (mod == 1) {
        disp = 1;
        const int d = static_cast<std::int8_t>(b.at(at));
        if (d == 0 && rm != 6) p = put(p, "byte ");  // [bp] has only the form with a 0 byte
        p = put_str(p, r);
        *p++ = d < 0 ? '-' : '+';
        p = put_num(p, static_cast<unsigned>(d < 0 ? -d : d));
    } else {
        disp = 2;
        const unsigned d = b.word(at);
        if (d < 0x80 || d >= 0xFF80) p = put(p, "word ");  // NASM would take one signed byte
        p = put_str(p, r);
        *p++ = '+';
        p = put_num(p, d);
    }
    *p++ = ']';
    return p;
}

// The byte op as data: db 0x42.
insn db(int op) {
    insn in;
    in.len = 1;
    in.more = 0;
    in.known = false;
    char* t = put_num(put(in.text, "db "), static_cast<unsigned>(op));
    *t = '\0';
    in.n = static_cast<int>(t - in.text);
    return in;
}

}  // namespace

insn disasm_db(int pos) { return db(fetch(pos)); }

// The row's mnemonic and its operands, as the row's form reads them.
insn disasm(std::span<const std::uint8_t> image, int pos) {
    const bytes b{image};
    const int op = b.at(pos);
    const op_row& r = opcodes[static_cast<unsigned>(op)];
    if (r.form == form_none) return db(op);
    insn in;
    in.len = r.len;
    in.more = 0;
    in.known = true;
    char* t = put_str(in.text, r.name);
    const names& regs = r.wide ? reg16 : reg8;
    const int m = b.at(pos + 1);
    const auto lo = static_cast<unsigned>(op & 7);
    const auto mreg = static_cast<unsigned>(m >> 3 & 7);
    int disp = 0;  // a ModRM operand's displacement
    if (r.form != form_bare) *t++ = ' ';
    switch (r.form) {
    case form_none: break;  // db's
    case form_bare: break;
    case form_acc_lo:
        t = put_reg(t, regs, AX);
        *t++ = ',';
        t = put_reg(t, regs, lo);
        break;
    case form_lo_imm:
        t = put_reg(t, regs, lo);
        *t++ = ',';
        t = put_num(t, r.wide ? b.word(pos + 1) : static_cast<unsigned>(m));
        break;
    case form_acc_moffs:
        t = put_reg(t, regs, AX);
        t = put_num(put(t, ",["), b.word(pos + 1));
        *t++ = ']';
        break;
    case form_rm_reg:
        t = operand(t, b, m, pos + 2, regs, disp);
        *t++ = ',';
        t = put_reg(t, regs, mreg);
        break;
    case form_reg_rm:  // NASM's order: the reg field first
        t = put_reg(t, regs, mreg);
        *t++ = ',';
        t = operand(t, b, m, pos + 2, regs, disp);
        break;
    case form_imm8: t = put_num(t, static_cast<unsigned>(m)); break;
    case form_rel8:
        t = put_num(put(t, "short "), static_cast<unsigned>(pos + 0x100 + r.len + static_cast<std::int8_t>(m)));
        break;
    }
    // The displacement bytes after those tamrel takes (the opcode, the ModRM
    // byte and, for 8B, two more).
    if (disp > 0 && disp > r.len - 2) in.more = disp - (r.len - 2);
    *t = '\0';
    in.n = static_cast<int>(t - in.text);
    return in;
}

insn disasm(int pos) { return disasm(filebuf, pos); }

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
