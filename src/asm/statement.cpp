// The assembler's reading of statements: each line once, its label, its
// times count, and its instruction's operands, directive or data, into the
// statement the passes lay out.
#include <cstdio>

#include "asm/internal.h"
#include "machine/machine.h"

namespace assembler {

namespace {

// The tokens p to e of one line, read from the left; its first error is
// the line's.
struct reader {
    state& s;
    int line;
    int p, e;

    bool ok() const { return !s.err; }
    // The token i places after p, if the line has it.
    const tok* at(int i) const { return p + i < e ? &s.toks[static_cast<unsigned>(p + i)] : nullptr; }
    const tok* peek() const { return at(0); }
    bool next_is(char o) const { return p < e && is_op(s.toks[static_cast<unsigned>(p)], o); }
    bool next_size() const { return p < e && (is_key(*peek(), w_byte) || is_key(*peek(), w_word)); }
    int col() const { return p < e ? s.toks[static_cast<unsigned>(p)].col : end_col(); }
    int end_col() const {
        if (e == 0 || e <= p - 1) return 1;
        const tok& t = s.toks[static_cast<unsigned>(e - 1)];
        return t.col + static_cast<int>(t.s.size()) + (t.k == k_str ? 2 : 0);
    }
    void error(int c, std::string msg) { assembler::error(s, line, c, std::move(msg)); }
    // An error for a token left over at the end: a word of MASM's before
    // it or at it, named, else the token.
    void no_more(const char* where = "here") {
        if (!ok() || !peek()) return;
        if (!masm(p - 1) && !masm(p)) error(col(), "cannot read `" + shown(peek()->s) + "' " + where);
    }
    // The error for a word of MASM's at token i (offset, ptr, dup, ...),
    // with NASM's way; false when it is none.
    bool masm(int i) {
        if (i < 0 || i >= e || s.toks[static_cast<unsigned>(i)].k != k_id) return false;
        const tok& t = s.toks[static_cast<unsigned>(i)];
        const std::string w = lower(t.s);
        if (w == "dup") {
            error(t.col, "tamrel-asm does not take dup: write times 10 db 0 for db 10 dup (0)");
            return true;
        }
        // offset X: the name that follows, when there is one.
        const tok* next = i + 1 < e ? &s.toks[static_cast<unsigned>(i + 1)] : nullptr;
        const std::string named = next && next->k == k_id ? shown(next->s) : "label";
        const std::string address = "a label is its address in NASM: write `" + named + "' for `offset " + named + "'";
        const char* how = w == "offset" ? address.c_str()
                          : w == "ptr"  ? "NASM writes the size alone: word [label] or byte [label]"
                          : w == "high" ? "NASM writes (value >> 8) & 0FFh"
                          : w == "low"  ? "NASM writes value & 0FFh"
                          : w == "seg"  ? "a COM program has one segment: tamrel has no segment registers"
                                        : nullptr;
        if (!how) return false;
        asm_diag* d = assembler::error(s, line, t.col, "`" + shown(t.s) + "' is MASM's, not NASM's: " + how);
        if (w == "offset" || w == "ptr") {  // dropped with the blanks after it
            const std::string_view ln = line_text(s, line);
            const std::size_t end = ln.find_first_not_of(" \t", static_cast<std::size_t>(t.col - 1) + t.s.size());
            add_fix(d, line, t.col,
                    end == std::string_view::npos ? static_cast<int>(ln.size()) + 1 : static_cast<int>(end) + 1,
                    "drop " + w, "");
        }
        return true;
    }
    term value(bool neg = false) { return read_value(s, line, p, e, false, neg); }
};

// The index of the symbol name, made when it is new.
int symbol(state& s, std::string_view name) {
    auto it = s.index.find(name);
    if (it != s.index.end()) return it->second;
    const int i = static_cast<int>(s.syms.size());
    s.syms.push_back({std::string(name), 0, 0, 0, 0, false});
    s.index.emplace(std::string(name), i);
    return i;
}

// The full name of w under the last label without a dot: .x is scope.x.
std::string_view full_name(state& s, std::string_view w, std::string_view scope) {
    if (w.size() < 2 || w[0] != '.' || w[1] == '.') return w;
    s.name.assign(scope);
    s.name.append(w);
    return s.name;
}

constexpr const char* no_segment = "tamrel has no segment registers: an address takes no segment";
constexpr const char* address_form = "an address is [bx or bp, plus si or di, plus a number]";

// The `]' that closes an address.
void close_bracket(reader& r) {
    if (r.next_is(']'))
        ++r.p;
    else if (r.next_is(':'))
        r.error(r.peek()->col, no_segment);
    else if (!r.masm(r.p - 1) && !r.masm(r.p))
        r.error(r.col(), "a `]' is missing");
}

// The bit of a base or index register in an address: bx 1, bp 2, si 4,
// di 8; 0 for the others.
int address_bit(int reg) { return reg == BX ? 1 : reg == BP ? 2 : reg == SI ? 4 : reg == DI ? 8 : 0; }

// The rm field of the registers in an address by their bits; -1 for
// none (a direct address), -2 for no form.
constexpr std::array<int, 16> rms = {-1, 7, 6, -2, 4, 0, 2, -2, 5, 1, 3, -2, -2, -2, -2, -2};
static_assert(rms[1 | 4] == 0 && rms[2] == 6 && rms[1] == 7 && rms[2 | 8] == 3);

// A memory operand [...] from p (at the '[').
opnd memory(reader& r) {
    opnd o{o_mem, r.col(), 0, -1, 0, {}};
    ++r.p;
    if (r.next_size()) {
        o.hint = is_key(*r.peek(), w_byte) ? 1 : 2;
        ++r.p;
    }
    bool regs = false;
    for (int i = r.p; i < r.e && !is_op(r.s.toks[static_cast<unsigned>(i)], ']'); ++i)
        if (r.s.toks[static_cast<unsigned>(i)].k == k_reg16 || r.s.toks[static_cast<unsigned>(i)].k == k_reg8)
            regs = true;
    if (!regs && r.peek() && !r.next_is(']')) {  // no register: the whole of it is one address, any expression
        o.disp.push_back(r.value());
        if (r.ok()) close_bracket(r);
        if (o.hint == 1) r.error(o.col, "a direct address is a word: [byte ...] cannot hold it");
        return o;
    }
    int used = 0;  // the address_bit of each register in it
    bool neg = false;
    while (r.ok()) {
        const tok* t = r.peek();
        if (!t) {
            r.error(r.col(), "a `]' is missing");
            break;
        }
        const tok* n = r.at(1);
        if (t->k == k_reg16 && (!n || is_op(*n, ']') || is_op(*n, '+') || is_op(*n, '-'))) {
            const int bit = address_bit(t->x);
            if (!bit || neg || (used & bit)) {
                r.error(t->col, std::string(address_form) + ": `" + shown(t->s) + "' cannot stand here");
                break;
            }
            used |= bit;
            ++r.p;
        } else if (t->k == k_reg8 || t->k == k_reg16) {
            r.error(t->col, std::string(address_form) + ": `" + shown(t->s) + "' cannot stand here");
            break;
        } else {
            o.disp.push_back(read_value(r.s, r.line, r.p, r.e, true, neg));  // one term of the displacement
            if (!r.ok()) break;
        }
        if (r.next_is('+') || r.next_is('-')) {
            neg = r.next_is('-');
            ++r.p;
            continue;
        }
        close_bracket(r);
        break;
    }
    if ((used & 3) == 3 || (used & 12) == 12) {
        r.error(o.col, address_form);
        return o;
    }
    o.rm = rms[static_cast<unsigned>(used)];
    if (o.rm == -1 && o.disp.empty()) r.error(o.col, "an address is missing in []");
    if (o.rm == -1 && o.hint == 1) r.error(o.col, "a direct address is a word: [byte ...] cannot hold it");
    return o;
}

// One operand, from p.
opnd operand(reader& r) {
    int size = 0;
    const int c0 = r.col();
    if (r.next_size()) {
        size = is_key(*r.peek(), w_byte) ? 1 : 2;
        ++r.p;
    }
    const tok* t = r.peek();
    opnd o{o_imm, c0, 0, 0, 0, {}};
    if (!t) {
        r.error(r.col(), "an operand is missing");
        return o;
    }
    if (t->k == k_reg8 || t->k == k_reg16) {
        o.k = t->k == k_reg8 ? o_r8 : o_r16;
        o.reg = t->x;
        ++r.p;
        if (size && size != (o.k == o_r8 ? 1 : 2)) r.error(c0, "the size does not match the register");
        return o;
    }
    if (is_key(*t, w_refused)) {
        const std::string l = lower(t->s);
        if (l == "cs" || l == "ds" || l == "es" || l == "ss")
            fix_delete_line(r.s,
                            assembler::error(r.s, r.line, t->col,
                                             "tamrel has no segment registers, and a COM program needs none (MASM's "
                                             "mov ax, @data then mov ds, ax): delete this line"),
                            r.line, "delete this line");
        else
            r.error(t->col, "`" + shown(t->s) + "' cannot be an operand of tamrel's instructions");
        return o;
    }
    if (is_op(*t, '[')) {
        o = memory(r);
        o.col = c0;
    } else {
        o.disp.push_back(r.value());
    }
    o.reg = size;  // the size said before it, checked against the register
    return o;
}

// mov and xchg: their two operands, then the encoding of the pair.
void moves(reader& r, stmt& st, key insn, int mcol) {
    const opnd a = operand(r);
    if (!r.ok()) return;
    if (!r.next_is(',')) {
        r.error(r.col(), "a comma and a second operand are missing");
        return;
    }
    ++r.p;
    const opnd b = operand(r);
    r.no_more("after the operands");
    if (r.ok()) choose(r.s, r.line, mcol, insn, &a, &b, st);
}

// The operand of int: its number.
void int_number(reader& r, opnd& v) {
    if (r.peek() && is_key(*r.peek(), w_byte)) ++r.p;
    if (!r.peek()) {
        r.error(r.col(), "int needs its number");
        return;
    }
    v.col = r.col();
    if (r.e == r.p + 1) decimal_int(r.s, r.line, *r.peek());
    v.disp.push_back(r.value());
    r.no_more();
}

// The operand of jmp: its target, and whether it was written short.
void jump_target(reader& r, stmt& st, opnd& v) {
    st.near = true;
    if (r.peek() && is_key(*r.peek(), w_short)) {
        st.near = false;
        ++r.p;
    } else if (r.peek() && (is_key(*r.peek(), w_near) || is_key(*r.peek(), w_far))) {
        const tok& w = *r.peek();
        add_fix(assembler::error(r.s, r.line, w.col, "tamrel runs only the short jump (EB): write jmp short"), r.line,
                w.col, w.col + static_cast<int>(w.s.size()), "write short", "short");
        return;
    }
    if (!r.peek()) {
        r.error(r.col(), "jmp needs a label to jump to");
        return;
    }
    if (r.peek()->k == k_reg16 || r.peek()->k == k_reg8 || r.next_is('[')) {
        r.error(r.col(), "tamrel runs only the short jump to a label (EB): " + std::string(runs));
        return;
    }
    v.col = r.col();
    v.disp.push_back(r.value());
    if (r.ok() && r.next_is(':')) {
        r.error(r.col(), "tamrel runs only the short jump (EB), not a far jump");
        return;
    }
    r.no_more();
}

// The items of db or dw: values, and strings alone between commas.
void read_data(reader& r, stmt& st, const tok& t) {
    st.enc = is_key(t, w_db) ? e_db : e_dw;
    st.col = r.col();
    if (!r.peek()) {
        warning(r.s, r.line, r.col(), "no data after " + lower(t.s));
        return;
    }
    while (r.ok()) {
        const tok* v = r.peek();
        const tok* n = r.at(1);
        if (v && v->k == k_str && (!n || is_op(*n, ','))) {
            st.args.push_back({false, r.p, -1});
            ++r.p;
        } else if (v && (is_op(*v, '-') || is_op(*v, '+')) && n && n->k == k_str) {
            // NASM reads such a string as a word (a symbol or a number), not as its characters
            const char q = n->s.find('\'') == std::string_view::npos ? '\'' : '"';
            const std::string w = std::string(1, static_cast<char>(v->x)) + "(" + q + std::string(n->s) + q + ")";
            add_fix(assembler::error(r.s, r.line, v->col,
                                     "NASM reads a string after a sign that starts a " + lower(t.s) +
                                         " item as a word, not as characters: write " +
                                         std::string(1, static_cast<char>(v->x)) + "(" + q + shown(n->s) + q + ")"),
                    r.line, v->col, n->col + static_cast<int>(n->s.size()) + 2, "write " + w, w);
            break;
        } else {
            st.args.push_back(r.value());
        }
        if (!r.ok() || !r.peek()) break;
        if (!r.next_is(',')) {
            if (!r.masm(r.p - 1) && !r.masm(r.p))
                r.error(r.col(), "a comma is missing before `" + shown(r.peek()->s) + "'");
            break;
        }
        ++r.p;
        if (!r.peek()) r.error(r.col(), "a value is missing after the comma");
    }
}

// What to write for align N (NASM pads with nop) or alignb N (with 0):
// the error, with the times line as its fix.
void align_way(reader& r, const tok& t) {
    const tok* n = r.at(1);
    const std::string v = n && n->k == k_num ? shown(n->s) : "4";
    const std::string w = "times (" + v + " - ($-$$) % " + v + ") % " + v + (lower(t.s) == "align" ? " nop" : " db 0");
    add_fix(assembler::error(r.s, r.line, t.col,
                             "`" + shown(t.s) + "' is not taken: write " + w + ", the bytes NASM pads with"),
            r.line, t.col, stmt_end(r.s, r.line), "write times", w);
}

// An instruction or data directive from p (at its keyword).
void instruction(reader& r, stmt& st) {
    const tok& t = *r.peek();
    const key insn = static_cast<key>(t.x);
    const int mcol = t.col;
    ++r.p;
    opnd v{o_imm, 0, 0, 0, 0, {}};  // the value int or jmp takes
    switch (insn) {
    case w_nop:
    case w_int3:
        r.no_more();
        if (r.ok()) choose(r.s, r.line, mcol, insn, nullptr, nullptr, st);
        return;
    case w_int: int_number(r, v); break;
    case w_jmp: jump_target(r, st, v); break;
    case w_mov:
    case w_xchg: moves(r, st, insn, mcol); return;
    case w_db:
    case w_dw: read_data(r, st, t); return;
    default: r.error(mcol, "`" + shown(t.s) + "' cannot stand here"); return;
    }
    if (r.ok()) choose(r.s, r.line, mcol, insn, &v, nullptr, st);
}

// A directive (org, cpu, bits, section), with or without [ ].
void directive(reader& r, stmt& st, bool bracket) {
    const tok& t = *r.peek();
    ++r.p;
    auto word = [&](const char* want, const char* msg) {
        const tok* a = r.peek();
        if (!a || lower(a->s) != want) {
            asm_diag* d = assembler::error(r.s, r.line, a ? a->col : r.col(), msg);
            if (a)
                add_fix(d, r.line, a->col, a->col + static_cast<int>(a->s.size()), std::string("write ") + want, want);
            return;
        }
        ++r.p;
    };
    switch (t.x) {
    case w_org:
        st.enc = e_org;
        st.col = r.col();
        if (!r.peek()) {
            r.error(r.col(), "org needs an address");
            return;
        }
        st.args.push_back(r.value());
        break;
    case w_cpu: word("8086", "tamrel runs 8086 code: write cpu 8086"); break;
    case w_bits: word("16", "a COM program is 16-bit code: write bits 16"); break;
    case w_use16: break;
    case w_section:
    case w_segment: {
        const tok* a = r.peek();
        if (!a || a->s != ".text") {
            asm_diag* d =
                assembler::error(r.s, r.line, a ? a->col : r.col(), "a COM image has one section: write section .text");
            if (a) add_fix(d, r.line, a->col, a->col + static_cast<int>(a->s.size()), "write .text", ".text");
            return;
        }
        ++r.p;
        break;
    }
    default: break;
    }
    if (bracket && r.ok()) {
        if (!r.next_is(']')) {
            r.error(r.col(), "a `]' is missing");
            return;
        }
        ++r.p;
    }
    r.no_more();
}

bool is_directive(const tok& t) {
    return t.k == k_key &&
           (t.x == w_org || t.x == w_cpu || t.x == w_bits || t.x == w_section || t.x == w_segment || t.x == w_use16);
}

// Defines the label of a statement at its line.
void mark_defined(state& s, const stmt& st) {
    if (st.label >= 0) s.syms[static_cast<unsigned>(st.label)].line = st.line;
}

// The fewest bytes st can make: 0 under times, whose count may be 0.
std::int64_t least(const stmt& st) {
    if (st.tb >= 0) return 0;
    switch (st.enc) {
    case e_op: return 1;
    case e_regs:
    case e_imm8:
    case e_mem:
    case e_int:
    case e_jmp: return 2;
    case e_imm16: return 3;
    case e_load: return 4;
    case e_db:
    case e_dw: {
        std::int64_t n = 0;
        for (const term& t : st.args)
            if (t.e >= 0) n += st.enc == e_db ? 1 : 2;
        return n;
    }
    default: return 0;
    }
}

// Whether a value of st holds / // % or %%.
bool divides(const state& s, const stmt& st) {
    auto in = [&](const term& t) {
        for (int i = t.b; i < t.e; ++i) {
            const tok& k = s.toks[static_cast<unsigned>(i)];
            if (k.k == k_op && (k.x == '/' || k.x == 'd' || k.x == '%' || k.x == 'm')) return true;
        }
        return false;
    };
    for (const term& t : st.args)
        if (in(t)) return true;
    for (const term& t : st.m.disp)
        if (in(t)) return true;
    return false;
}

// Keeps a statement, defining its label.
void keep(state& s, stmt&& st) {
    mark_defined(s, st);
    st.divides = divides(s, st);
    s.least += least(st);
    s.st.push_back(std::move(st));
}

// What is kept of a line that fails after its label: the label (and a
// times count, which the passes still evaluate).
stmt label_of(const stmt& st, bool with_count) {
    stmt l;
    l.line = st.line;
    l.label = st.label;
    l.lcol = st.lcol;
    l.col = st.col;
    if (with_count) {
        l.tb = st.tb;
        l.te = st.te;
    }
    return l;
}

// A label's value from equ, after the label. Gives false when the value
// is missing.
bool read_equ(reader& r, stmt& st) {
    ++r.p;
    st.enc = e_equ;
    if (!r.peek()) {
        r.error(r.col(), "equ needs a value");
        return false;
    }
    st.col = r.col();
    st.args.push_back(r.value());
    r.no_more();
    return true;
}

// The label that starts a line. Gives whether the line goes on after it:
// not when it fails, nor when the label is alone or has equ.
bool read_label(reader& r, stmt& st, std::string_view& scope) {
    state& s = r.s;
    const tok& t = *r.peek();
    const bool colon = r.at(1) && is_op(*r.at(1), ':');
    if (!colon && r.at(1) && r.at(1)->k != k_key) {
        unknown_insn(s, r.line, t);
        return false;
    }
    if (t.s.size() > 1 && t.s[0] == '_' && t.s[1] == '_') {
        r.error(t.col, "names beginning with __ are NASM's own: `" + shown(t.s) + "' cannot be a label");
        return false;
    }
    if (t.s.size() > 1 && t.s[0] == '.' && t.s[1] == '.') {
        r.error(t.col, "labels beginning with .. are NASM's special symbols, which tamrel-asm does not take");
        return false;
    }
    const int skip = colon ? 2 : 1;
    const bool has_equ = r.at(skip) && is_key(*r.at(skip), w_equ);
    if (t.s[0] != '.' && !has_equ) scope = t.s;  // equ keeps the scope
    const int i = static_cast<int>(t.v);         // its symbol, under the scope before the line
    if (const int first = s.syms[static_cast<unsigned>(i)].line) {
        char at[48];
        std::snprintf(at, sizeof at, " (first defined on line %d)", first);
        r.error(t.col, "duplicate label `" + shown(s.syms[static_cast<unsigned>(i)].name) + "'" + at);
        return false;
    }
    st.label = i;
    st.col = st.lcol = t.col;
    r.p += skip;
    if (!r.peek()) {
        // NASM takes a word alone for an instruction when it knows one (pause, cpuid, ...)
        if (colon)
            keep(s, std::move(st));
        else
            add_fix(assembler::error(s, r.line, t.col,
                                     "a label alone on a line needs a colon: `" + shown(t.s) +
                                         ":' (or is it a mistyped instruction?)"),
                    r.line, t.col + static_cast<int>(t.s.size()), t.col + static_cast<int>(t.s.size()),
                    "write " + std::string(t.s) + ":", ":");
        return false;
    }
    if (has_equ) {
        const bool read = read_equ(r, st);
        if (read && !r.ok()) return false;  // a value that fails defines nothing
        s.syms[static_cast<unsigned>(i)].equ = true;
        if (read)
            keep(s, std::move(st));
        else
            mark_defined(s, st);  // a missing value leaves the label defined, with none
        return false;
    }
    return true;
}

// times and its count. Gives whether the line goes on after it.
bool read_times(reader& r, stmt& st) {
    ++r.p;
    if (!r.peek()) {
        r.error(r.col(), "times needs a count and an instruction");
        mark_defined(r.s, st);  // the label, with no statement
        return false;
    }
    const term c = r.value();
    st.tb = c.b;
    st.te = c.e;
    const tok* t = r.peek();
    if (r.ok() && !t) r.error(r.col(), "times needs an instruction after its count");
    if (r.ok() && is_key(*t, w_times)) r.error(t->col, "times cannot repeat times");
    if (r.ok()) return true;
    if (st.label >= 0) keep(r.s, label_of(st, true));
    return false;
}

// The statement of one line, from its tokens b to e.
void read_line(state& s, int line, int b, int e, std::string_view& scope) {
    reader r{s, line, b, e};
    stmt st;
    st.line = line;
    if (r.next_is('[') && r.at(1) && is_directive(*r.at(1))) {
        ++r.p;
        directive(r, st, true);
        if (r.ok() && st.enc != e_none) keep(s, std::move(st));
        return;
    }
    if (masm_line(s, line, b, e)) return;
    const kind k0 = r.peek()->k;
    if ((k0 == k_key || k0 == k_reg8 || k0 == k_reg16) && r.at(1) &&
        (is_op(*r.at(1), ':') || is_key(*r.at(1), w_equ))) {
        const std::string w = shown(r.peek()->s);
        add_fix(assembler::error(s, line, r.col(),
                                 "`" + w + "' is NASM's name of a register or keyword, not a label: write $" + w +
                                     " for a label of that name"),
                line, r.col(), r.col(), "write $" + std::string(r.peek()->s), "$");
        return;
    }
    if (r.peek()->k == k_id && !read_label(r, st, scope)) return;
    if (is_key(*r.peek(), w_times) && !read_times(r, st)) return;
    const tok& t = *r.peek();
    if (t.k == k_key && t.x <= w_dw)
        instruction(r, st);
    else if (is_directive(t) && st.tb < 0)
        directive(r, st, false);
    else if (is_key(t, w_equ))
        r.error(t.col, "equ needs a label before it");
    else if (is_key(t, w_refused) && (lower(t.s) == "align" || lower(t.s) == "alignb"))
        align_way(r, t);
    else if (is_key(t, w_refused))
        refused_insn(s, line, t);
    else if (t.k == k_id)
        unknown_insn(s, line, t);
    else
        r.error(t.col, "cannot read `" + shown(t.s) + "' here");
    if (r.ok())
        keep(s, std::move(st));
    else if (st.label >= 0)
        keep(s, label_of(st, false));
}

// Why NASM would not read a line as tamrel-asm does, or nullptr; sets at to
// where.
const char* odd_line(std::string_view ln, std::size_t& at) {
    // NASM ends a line at a NUL or a lone CR too: neither is taken
    at = ln.find_first_of(std::string_view("\0\r", 2));
    if (at != std::string_view::npos)
        return ln[at] ? "a carriage return inside a line: NASM starts a new line there"
                      : "a NUL byte: NASM ends the line there";
    at = ln.find_last_not_of(" \t\r");
    if (at != std::string_view::npos && ln[at] == '\\')
        return "a line ending in \\ goes on in the next line in NASM: tamrel-asm does not join lines";
    return nullptr;
}

// Resolves the symbols named in the tokens b to e to their indices: the
// first (a label) under the scope before the line, the others under the
// line's own.
void resolve(state& s, int b, int e, std::string_view scope) {
    const tok& f = s.toks[static_cast<unsigned>(b)];
    const int after = b + 1 < e && is_op(s.toks[static_cast<unsigned>(b + 1)], ':') ? b + 2 : b + 1;
    const bool equ = after < e && is_key(s.toks[static_cast<unsigned>(after)], w_equ);
    const std::string_view own = f.k == k_id && f.s[0] != '.' && !equ ? f.s : scope;
    for (int i = b + 1; i < e; ++i) {
        tok& t = s.toks[static_cast<unsigned>(i)];
        if (t.k == k_id) t.v = static_cast<std::uint64_t>(symbol(s, full_name(s, t.s, own)));
    }
    if (f.k == k_id)
        s.toks[static_cast<unsigned>(b)].v = static_cast<std::uint64_t>(symbol(s, full_name(s, f.s, scope)));
}

}  // namespace

// Reads every line of text once: its tokens, with each symbol resolved to
// its index under the scope of the line, then its statement.
void read_all(state& s, std::string_view text) {
    s.text = text;
    std::string_view scope;
    std::size_t at = 0;
    int line = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        ++line;
        std::string_view ln = text.substr(at, nl - at);
        at = nl + 1;
        if (!ln.empty() && ln.back() == '\r') ln.remove_suffix(1);  // a CR LF line end
        s.err = false;
        std::size_t odd = 0;
        if (const char* why = odd_line(ln, odd)) {
            error(s, line, static_cast<int>(odd) + 1, why);
            continue;
        }
        const std::size_t first = ln.find_first_not_of(" \t");
        if (first != std::string_view::npos && ln[first] != ';')
            s.lines.emplace_back(line, static_cast<std::uint32_t>(ln.data() - text.data()));
        const int b = static_cast<int>(s.toks.size());
        bool named = false;  // the line starts with a label, resolved
        const bool lexed = lex(s, ln, line);
        if (lexed) {
            const int e = static_cast<int>(s.toks.size());
            if (b == e) continue;  // a blank line or a comment
            for (int i = b; i < e; ++i) classify(s.toks[static_cast<unsigned>(i)]);
            resolve(s, b, e, scope);
            named = s.toks[static_cast<unsigned>(b)].k == k_id;
            read_line(s, line, b, e, scope);
        } else if (static_cast<int>(s.toks.size()) - b >= 2) {  // a label before the failure
            tok& t = s.toks[static_cast<unsigned>(b)];
            tok& n = s.toks[static_cast<unsigned>(b + 1)];
            classify(t);
            classify(n);
            named = t.k == k_id && (is_op(n, ':') || n.k == k_key);  // x: ..., x equ ..., x db ...
            if (named) resolve(s, b, b + 1, scope);
        }
        if (named && s.err) {  // a label this line fails to define
            sym& y = s.syms[static_cast<unsigned>(s.toks[static_cast<unsigned>(b)].v)];
            if (y.line == 0) {
                y.failed = true;
                y.failed_line = line;
            }
        }
        if (!lexed) s.toks.resize(static_cast<std::size_t>(b));
        if (s.least > image_max) {  // the image is over its limit: the passes tell where
            for (sym& y : s.syms)
                if (y.line == 0) y.failed = true;  // its definition may be in the lines not read
            break;
        }
    }
}

}  // namespace assembler
