// The assembler's encoding: a table from an instruction's operand kinds to
// NASM's bytes for it, or to the reason tamrel does not run it; and the
// writing of a statement's bytes in each pass.
#include <cstdio>

#include "asm/internal.h"
#include "machine/machine.h"

namespace assembler {

const char* const runs = "tamrel runs only nop, mov, xchg, int, int3 and jmp short";

namespace {

// The kinds of operand the table tells apart, one bit each.
enum : std::uint16_t {
    x_none = 1,    // no operand
    x_al = 2,      // al
    x_r8 = 4,      // another byte register
    x_ax = 8,      // ax
    x_r16 = 16,    // cx, dx, bx
    x_high = 32,   // sp, bp, si, di: no mov r16, imm for them
    x_mem = 64,    // an address with registers
    x_addr = 128,  // a direct address
    x_imm = 256,   // a value
    x_byte = x_al | x_r8,
    x_word = x_ax | x_r16 | x_high,
    x_mems = x_mem | x_addr,
    x_any = 0x1FF,
};

std::uint16_t kind_of(const opnd* o) {
    if (!o) return x_none;
    switch (o->k) {
    case o_r8: return o->reg == AL ? x_al : x_r8;
    case o_r16: return o->reg == AX ? x_ax : o->reg >= SP ? x_high : x_r16;
    case o_mem: return o->rm == -1 ? x_addr : x_mem;
    case o_imm: break;
    }
    return x_imm;
}

enum outcome : std::uint8_t {
    bytes,    // NASM's bytes, which tamrel runs
    refuse,   // "tamrel does not run": what, and the way out or what it runs
    wrong_a,  // an error at the first operand
    wrong_b,  // an error at the second
};

// Where a register operand goes: added to the opcode (e_op, e_imm8,
// e_imm16) or in the ModRM byte's reg field, the other register in rm.
enum from : std::uint8_t { no_reg, reg_a, reg_b };

// The ways out of the two forms NASM writes with an opcode tamrel lacks.
std::string mov_high_imm(const opnd* a, const opnd*) {
    const std::string r(reg16_names[static_cast<unsigned>(a->reg)]);
    return "mov " + r + ", imm (NASM's " + hex(0xB8 + a->reg) + "): write mov " + r + ", [value] (8B, which sets " + r +
           " to the value and prints MOV_X_P), or mov ax, value then mov " + r + ", ax";
}

std::string xchg_ax_high(const opnd* a, const opnd* b) {
    const int not_ax = a->reg == AX ? b->reg : a->reg;
    const std::uint8_t same[2] = {0x87, static_cast<std::uint8_t>(0xC0 | a->reg << 3 | b->reg)};
    std::string t = "xchg " + std::string(reg16_names[static_cast<unsigned>(a->reg)]) + ", " +
                    std::string(reg16_names[static_cast<unsigned>(b->reg)]) + " (NASM's " + hex(0x90 + not_ax) +
                    "): write ";
    db_text(t, same, spelling::message);
    return t + ", the same exchange as 87 with a ModRM byte";
}

struct choice {
    key insn;
    std::uint16_t a, b;  // the operand kinds it takes
    outcome how;
    encoding enc;                                      // bytes: how they are made
    std::uint8_t op;                                   // bytes: the opcode
    from reg;                                          // bytes: where the register goes
    const char* text;                                  // refuse: what tamrel does not run; wrong_a, wrong_b: the error
    std::string (*way)(const opnd* a, const opnd* b);  // refuse: the way out, else runs
};

constexpr const char* exchanges = "xchg exchanges two registers, or a register and memory";

// NASM's encoding of each instruction tamrel-asm takes, the first row
// that matches: the same bytes as the one opcode table of the machine
// gives (tests/ops_test.cpp holds the two together).
constexpr choice choices[] = {
    {w_nop, x_none, x_none, bytes, e_op, 0x90, no_reg, nullptr, nullptr},
    {w_int3, x_none, x_none, bytes, e_op, 0xCC, no_reg, nullptr, nullptr},
    {w_int, x_imm, x_none, bytes, e_int, 0xCD, no_reg, nullptr, nullptr},
    {w_jmp, x_imm, x_none, bytes, e_jmp, 0xEB, no_reg, nullptr, nullptr},

    {w_mov, x_imm, x_any, wrong_a, e_none, 0, no_reg, "mov cannot write to a value", nullptr},
    {w_mov, x_high, x_imm, refuse, e_none, 0, no_reg, nullptr, mov_high_imm},
    {w_mov, x_byte, x_imm, bytes, e_imm8, 0xB0, reg_a, nullptr, nullptr},
    {w_mov, x_word, x_imm, bytes, e_imm16, 0xB8, reg_a, nullptr, nullptr},
    {w_mov, x_byte, x_byte, bytes, e_regs, 0x88, reg_b, nullptr, nullptr},
    {w_mov, x_word, x_word, bytes, e_regs, 0x89, reg_b, nullptr, nullptr},
    {w_mov, x_al, x_addr, refuse, e_none, 0, no_reg, "mov of a byte register from memory (NASM's A0)", nullptr},
    {w_mov, x_byte, x_mems, refuse, e_none, 0, no_reg, "mov of a byte register from memory (NASM's 8A)", nullptr},
    {w_mov, x_word, x_mem, wrong_b, e_none, 0, no_reg,
     "tamrel runs 8B only as mov r16, [address] with a direct address: it takes every 8B as 4 bytes, the last two the "
     "value; write the bytes with db and dw",
     nullptr},
    {w_mov, x_ax, x_addr, bytes, e_imm16, 0xA1, no_reg, nullptr, nullptr},
    {w_mov, x_word, x_addr, bytes, e_load, 0x8B, reg_a, nullptr, nullptr},
    {w_mov, x_mems, x_imm, refuse, e_none, 0, no_reg, "mov of a value into memory (C6, C7)", nullptr},
    {w_mov, x_addr, x_ax, refuse, e_none, 0, no_reg, "mov [address], ax (NASM's A3)", nullptr},
    {w_mov, x_addr, x_al, refuse, e_none, 0, no_reg, "mov [address], al (NASM's A2)", nullptr},
    {w_mov, x_mems, x_byte, bytes, e_mem, 0x88, reg_b, nullptr, nullptr},
    {w_mov, x_mems, x_word, bytes, e_mem, 0x89, reg_b, nullptr, nullptr},

    {w_xchg, x_imm, x_any, wrong_a, e_none, 0, no_reg, exchanges, nullptr},
    {w_xchg, x_any, x_imm, wrong_b, e_none, 0, no_reg, exchanges, nullptr},
    {w_xchg, x_byte, x_any, refuse, e_none, 0, no_reg, "xchg of byte registers (86)", nullptr},
    {w_xchg, x_any, x_byte, refuse, e_none, 0, no_reg, "xchg of byte registers (86)", nullptr},
    {w_xchg, x_ax, x_high, refuse, e_none, 0, no_reg, nullptr, xchg_ax_high},
    {w_xchg, x_high, x_ax, refuse, e_none, 0, no_reg, nullptr, xchg_ax_high},
    {w_xchg, x_ax, x_word, bytes, e_op, 0x90, reg_b, nullptr, nullptr},
    {w_xchg, x_word, x_ax, bytes, e_op, 0x90, reg_a, nullptr, nullptr},
    {w_xchg, x_word, x_word, bytes, e_regs, 0x87, reg_a, nullptr, nullptr},
    {w_xchg, x_mems, x_word, bytes, e_mem, 0x87, reg_b, nullptr, nullptr},
    {w_xchg, x_word, x_mems, bytes, e_mem, 0x87, reg_a, nullptr, nullptr},
};

// Every pair of operand kinds of mov and xchg that the checks before the
// table let through has a row.
constexpr bool covers(key insn) {
    for (unsigned a = 1; a < x_any; a <<= 1)
        for (unsigned b = 1; b < x_any; b <<= 1) {
            const bool sizes_differ = ((a & x_byte) && (b & x_word)) || ((a & x_word) && (b & x_byte));
            if (a == x_none || b == x_none || ((a & x_mems) && (b & x_mems)) || sizes_differ) continue;
            bool found = false;
            for (const choice& c : choices) found = found || (c.insn == insn && (c.a & a) && (c.b & b));
            if (!found) return false;
        }
    return true;
}
static_assert(covers(w_mov) && covers(w_xchg));

int size_of(const opnd& o) { return o.k == o_r8 ? 1 : o.k == o_r16 ? 2 : 0; }

// The errors of a pair of operands before the table: one memory operand
// at most, and sizes that agree. Gives false after one.
bool pair_fits(state& s, int line, key insn, const opnd& a, const opnd& b) {
    if (a.k == o_mem && b.k == o_mem) {
        error(s, line, a.col, std::string(insn == w_xchg ? "xchg" : "mov") + " takes at most one memory operand");
        return false;
    }
    if (size_of(a) && size_of(b) && size_of(a) != size_of(b)) {
        error(s, line, b.col, "the operands' sizes differ: a byte register and a word register");
        return false;
    }
    if ((a.k == o_mem && a.reg && size_of(b) && a.reg != size_of(b)) ||
        (b.k == o_mem && b.reg && size_of(a) && b.reg != size_of(a))) {
        error(s, line, a.k == o_mem ? a.col : b.col, "the size before [ does not match the register");
        return false;
    }
    if (insn == w_mov && size_of(a) && b.k == o_imm && b.reg && b.reg != size_of(a)) {
        error(s, line, b.col, "the size does not match the register");
        return false;
    }
    return true;
}

}  // namespace

// Picks the row of an instruction with operands a and b (nullptr for none)
// and sets the statement's encoding from it, or gives its error.
void choose(state& s, int line, int mcol, key insn, const opnd* a, const opnd* b, stmt& st) {
    if (a && b && !pair_fits(s, line, insn, *a, *b)) return;
    const std::uint16_t ka = kind_of(a), kb = kind_of(b);
    const choice* c = choices;
    while (c->insn != insn || !(c->a & ka) || !(c->b & kb)) ++c;  // covers: there is one
    switch (c->how) {
    case refuse: {
        asm_diag* d =
            error(s, line, mcol, "tamrel does not run " + (c->way ? c->way(a, b) : std::string(c->text) + ": " + runs));
        if (c->way == xchg_ax_high) {
            const std::uint8_t same[2] = {0x87, static_cast<std::uint8_t>(0xC0 | a->reg << 3 | b->reg)};
            std::string t;
            db_text(t, same, spelling::message);
            add_fix(d, line, mcol, stmt_end(s, line), "write " + t, t);
        } else if (c->way == mov_high_imm) {  // mov r16, [value]: 8B sets r16 to the value itself
            const std::string_view ln = line_text(s, line);
            const int end = stmt_end(s, line);
            const std::string v(
                ln.substr(static_cast<std::size_t>(b->col - 1), static_cast<std::size_t>(end - b->col)));
            const std::string t = "mov " + std::string(reg16_names[static_cast<unsigned>(a->reg)]) + ", [" + v + "]";
            add_fix(d, line, mcol, end, "write " + t, t);
        }
        return;
    }
    case wrong_a: error(s, line, a->col, c->text); return;
    case wrong_b: error(s, line, b->col, c->text); return;
    case bytes: break;
    }
    const opnd* reg_op = c->reg == reg_a ? a : c->reg == reg_b ? b : nullptr;  // the register
    const opnd* rm_op = reg_op == a ? b : a;  // the memory operand, or the register in rm
    st.enc = c->enc;
    st.op = c->op;
    st.mcol = mcol;
    if (reg_op && (c->enc == e_op || c->enc == e_imm8 || c->enc == e_imm16))
        st.op = static_cast<std::uint8_t>(c->op + reg_op->reg);
    if (reg_op) st.reg = static_cast<std::uint8_t>(reg_op->reg);
    if (c->enc == e_regs) st.rm = static_cast<std::uint8_t>(rm_op->reg);
    if (c->enc == e_mem) st.m = *rm_op;
    if (c->enc == e_imm8 || c->enc == e_imm16 || c->enc == e_load || c->enc == e_int || c->enc == e_jmp) {
        const opnd* v = b && (kb & (x_imm | x_addr)) ? b : a;  // the value, or the address
        st.args = v->disp;
        st.col = v->col;
    }
}

// Adds a byte of the image in the last pass.
void put(state& s, const stmt& st, std::uint8_t b) {
    if (!s.emit || s.over || s.dry) return;
    if (s.out->bytes.size() >= image_max) {
        over_limit(s, st);
        return;
    }
    s.out->bytes.push_back(b);
    s.out->map.push_back(static_cast<std::uint32_t>(st.line));
}

// The error of an image past its limit, once.
void over_limit(state& s, const stmt& st) {
    s.over = true;
    report(s, st.line, 1, true, "the image passes 65,535 bytes, the most a COM file holds");
}

namespace {

void put_word(state& s, const stmt& st, std::int64_t v) {
    put(s, st, static_cast<std::uint8_t>(v));
    put(s, st, static_cast<std::uint8_t>(v >> 8));
}

// The size of the displacement of a memory operand: 0, 1 or 2 bytes; its
// value in d.
int disp_size(state& s, const stmt& st, std::int64_t& d) {
    const opnd& m = st.m;
    d = 0;
    if (m.rm == -1) {
        const val v = value_of(s, m.disp);
        if (usable(s, st, v, m.col, m.disp) && fits(s, st, m.col, v, 16, "the address")) d = v.n;
        return 2;
    }
    if (m.disp.empty()) {
        if (m.hint) return m.hint;
        return m.rm == 6 ? 1 : 0;  // [bp] has only the form with a 0 byte
    }
    const val v = value_of(s, m.disp);
    if (s.bad) {
        usable(s, st, v, m.col, m.disp);
        return 2;
    }
    if (v.known && !fits(s, st, m.col, v, 16, "the displacement")) return 2;
    d = v.n;
    const std::uint64_t u = static_cast<std::uint64_t>(v.n) & 0xFFFF;
    const bool one_byte = u < 0x80 || u >= 0xFF80;
    if (m.hint == 1) {
        if (v.rel) error(s, st.line, m.col, "a label's address needs a word: write [word ...]");
        if (v.known && !one_byte) error(s, st.line, m.col, "the displacement does not fit in a byte (-128 to 127)");
        return 1;
    }
    if (!v.known) {
        if (s.emit) usable(s, st, v, m.col, m.disp);
        return 2;
    }
    if (m.hint == 2 || v.rel || s.widest) return 2;
    if (v.risky)
        error(s, st.line, m.col,
              "NASM may never settle the size of this displacement: it takes an equ defined further on, whose value "
              "takes labels further on; define the equ before this line, or write [word ...] or [byte ...]");
    else if (v.ahead)
        error(s, st.line, m.col,
              "NASM sizes this displacement otherwise in its passes: it takes an equ whose value takes a label "
              "defined after the equ, which no other cancels; write [word ...] or [byte ...], or define that label "
              "before the equ");
    if (u == 0 && m.rm != 6) return 0;
    return one_byte ? 1 : 2;
}

// A memory form: the opcode, the ModRM byte and the displacement. tamrel
// runs it differently from an 8086, which the warning says.
void memory_form(state& s, const stmt& st) {
    std::int64_t d = 0;
    const int size = disp_size(s, st, d);
    const int mod = st.m.rm == -1 ? 0 : size == 0 ? 0 : size == 1 ? 0x40 : 0x80;
    const int rm = st.m.rm == -1 ? 6 : st.m.rm;
    if (!s.err && s.tell) {
        char m[240];
        std::snprintf(m, sizeof m, "tamrel runs this memory form of %02X as two bytes that change nothing%s", st.op,
                      size ? ": the displacement bytes after them run as the next instruction" : "");
        warning(s, st.line, st.m.col, m);
    }
    put(s, st, st.op);
    put(s, st, static_cast<std::uint8_t>(mod | st.reg << 3 | rm));
    if (size >= 1) put(s, st, static_cast<std::uint8_t>(d));
    if (size == 2) put(s, st, static_cast<std::uint8_t>(d >> 8));
    s.pc += 2 + size;
}

// EB and the distance to the target, which a jump written without short
// must reach in every layout NASM may try.
void jump(state& s, stmt& st) {
    const val v = value_of(s, st.args);
    std::int64_t dist = 0;
    if (!s.bad && v.known) {
        dist =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(v.n) - static_cast<std::uint64_t>(s.org + s.pc + 2));
        if (s.widest && st.near && (dist < -128 || dist > 127)) st.far_worst = true;
    }
    if (s.emit && usable(s, st, v, st.col, st.args)) {
        if (dist < -128 || dist > 127) {
            error(s, st.line, st.col,
                  "the target is " + std::to_string(dist) +
                      " bytes from the next instruction: a short jump reaches -128 to 127, and tamrel runs only the "
                      "short jump");
            dist = 0;
        } else if (st.near && v.rel == 0) {
            add_fix(error(s, st.line, st.col,
                          "write jmp short here: NASM writes a jmp to a number, not a label, as a near jump (E9), "
                          "which tamrel "
                          "does not run"),
                    st.line, st.col, st.col, "write short", "short ");
        } else if (st.near && st.far_worst) {
            add_fix(error(s, st.line, st.col,
                          "write jmp short here: while NASM sizes the code this target can be out of short reach, and "
                          "NASM then "
                          "makes a near jump (E9), which tamrel does not run"),
                    st.line, st.col, st.col, "write short", "short ");
        }
    }
    put(s, st, st.op);
    put(s, st, static_cast<std::uint8_t>(dist));
    s.pc += 2;
}

// The items of db or dw: strings as their bytes (dw pads one to a word),
// values as bytes or words.
void write_data(state& s, const stmt& st) {
    const bool w = st.enc == e_dw;
    for (const term& t : st.args) {
        if (t.e < 0) {
            const std::string_view str = s.toks[static_cast<unsigned>(t.b)].s;
            for (char c : str) put(s, st, static_cast<std::uint8_t>(c));
            std::size_t n = str.size();
            if (w && n % 2) {
                put(s, st, 0);
                ++n;
            }
            s.pc += static_cast<std::int64_t>(n);
            continue;
        }
        const std::span<const term> item(&t, 1);
        const val v = value_of(s, item);
        const int col = s.toks[static_cast<unsigned>(t.b)].col;
        std::int64_t n = 0;
        if (s.emit && usable(s, st, v, col, item) && fits(s, st, col, v, w ? 16 : 8, "the value")) n = v.n;
        put(s, st, static_cast<std::uint8_t>(n));
        if (w) put(s, st, static_cast<std::uint8_t>(n >> 8));
        s.pc += w ? 2 : 1;
    }
}

// The value of an immediate form in the last pass, 0 when it fails: the
// interrupt number 0 to 255, else a byte or a word, signed or not.
std::int64_t immediate(state& s, const stmt& st, int bits) {
    const val v = value_of(s, st.args);
    if (!s.emit || !usable(s, st, v, st.col, st.args)) return 0;
    if (st.enc != e_int) return fits(s, st, st.col, v, bits, "the value") ? v.n : 0;
    if (v.n >= 0 && v.n <= 255) return v.n;
    error(s, st.line, st.col, "the interrupt number " + std::to_string(v.n) + " does not fit in a byte (0 to 255)");
    return 0;
}

}  // namespace

// Lays out (and in the last pass writes) the bytes of one statement, once.
void encode(state& s, stmt& st) {
    switch (st.enc) {
    case e_op:
        put(s, st, st.op);
        s.pc += 1;
        break;
    case e_regs:
        put(s, st, st.op);
        put(s, st, static_cast<std::uint8_t>(0xC0 | st.reg << 3 | st.rm));
        s.pc += 2;
        break;
    case e_imm8:
    case e_int: {
        const std::int64_t n = immediate(s, st, 8);
        put(s, st, st.op);
        put(s, st, static_cast<std::uint8_t>(n));
        s.pc += 2;
        break;
    }
    case e_imm16: {
        const std::int64_t n = immediate(s, st, 16);
        if (st.op == 0xA1 && s.emit && !s.err && !s.dry && value_of(s, st.args).rel == 1)
            label_load(s, st, "ax", "MOV_AX_P");
        put(s, st, st.op);
        put_word(s, st, n);
        s.pc += 3;
        break;
    }
    case e_load: {  // mov r16, [address]: 8B, ModRM 06 with the reg field, the address
        const std::int64_t n = immediate(s, st, 16);
        if (s.emit && !s.err && !s.dry && value_of(s, st.args).rel == 1)
            label_load(s, st, reg16_names[st.reg].data(), "MOV_X_P");
        put(s, st, st.op);
        put(s, st, static_cast<std::uint8_t>(st.reg << 3 | 6));
        put_word(s, st, n);
        s.pc += 4;
        break;
    }
    case e_mem: memory_form(s, st); break;
    case e_jmp: jump(s, st); break;
    case e_db:
    case e_dw: write_data(s, st); break;
    case e_none:
    case e_equ:
    case e_org: break;
    }
}

}  // namespace assembler
