// The assembler's layout: passes over the statements until no label moves,
// as NASM's own passes do, then a last pass that writes the bytes and
// reports. Sizes vary only where NASM's do: a displacement of a memory
// operand is one or two bytes by its value.
#include <algorithm>
#include <new>

#include "asm/internal.h"

namespace assembler {

namespace {

// Notes that the symbol of statement st got a new value in this pass.
void note_move(state& s, const stmt& st) {
    if (!s.moved) {
        s.moved_line = st.line;
        s.moved_col = st.enc == e_equ ? st.col : st.lcol;
        s.moved_sym = st.label;
    }
    s.moved = true;
}

// Gives the symbol of st a value in this pass.
void set_value(state& s, const stmt& st, std::int64_t v, int rel, bool fwd) {
    sym& y = s.syms[static_cast<unsigned>(st.label)];
    if (y.pass == 0 || y.v != v || y.rel != rel) note_move(s, st);
    y.v = v;
    y.rel = rel;
    y.pass = s.pass;
    y.fwd = fwd;
}

// A label: the address of its line.
void place(state& s, const stmt& st) {
    sym& y = s.syms[static_cast<unsigned>(st.label)];
    if (y.pass == 0 || y.v != s.here) note_move(s, st);
    y.v = s.here;
    y.rel = 1;
    y.pass = s.pass;
    if (s.nasm) y.n1 = s.here;
}

// A symbol := a value. An unknown value is as NASM's: in the first pass,
// 0 for the lines after it; after that, an error.
void equate(state& s, const stmt& st) {
    const val v = value_of(s, st.args);
    if (s.nasm) {  // NASM defines it only where its unknown is not in the value
        sym& y = s.syms[static_cast<unsigned>(st.label)];
        y.u1 = v.u != 0;
        y.n1 = v.n1;
        if (s.pass == 1) y.u_first = y.u1;
    }
    if (s.bad || (!v.known && (s.pass > 1 || s.widest))) {
        if (s.emit) usable(s, st, v, st.col, st.args);
        return;
    }
    if (!v.known) {
        const bool first = s.syms[static_cast<unsigned>(st.label)].pass == 0;
        if (first) note_move(s, st);
        sym& y = s.syms[static_cast<unsigned>(st.label)];
        y.v = 0;
        y.rel = 0;
        y.pass = s.pass;
        y.fwd = true;
        return;
    }
    set_value(s, st, v.n, v.rel, v.fwd);
    if (v.rel != 0 && v.rel != 1) error(s, st.line, st.col, "a value that counts a label's address twice");
}

// The origin: a number, once, that the code before it does not change.
void origin(state& s, stmt& st) {
    const val v = value_of(s, st.args);
    const bool offset = v.n >= 0 && v.n <= 0xFFFF;
    if (s.emit) {
        if (!usable(s, st, v, st.col, st.args)) return;
        if (v.fwd)
            error(s, st.line, st.col, "org cannot use a symbol defined further on");
        else if (v.rel)
            error(s, st.line, st.col, "org needs a number, not a label's address");
        else if (!offset)
            error(s, st.line, st.col, "org " + std::to_string(v.n) + " is not an offset (0 to 0FFFFh)");
        else if (s.org_line && s.org_line != st.line)
            error(s, st.line, st.col, "a second org: the first is on line " + std::to_string(s.org_line));
    }
    if (s.bad || !v.known || v.rel || s.org_line || !offset) return;
    s.org = v.n;
    s.org_line = st.line;
    if (!s.emit && st.last >= 0 && st.last != v.n) st.shifts = true;
    st.last = v.n;
    if (s.emit && st.shifts)
        report(s, st.line, st.col, true, "org changes with the sizes of the code before it: write a number");
}

// The count of times of st, or -1 when it fails.
std::int64_t count_of(state& s, stmt& st) {
    if (st.tb < 0) return 1;
    const term times{false, st.tb, st.te};
    const val v = value_of(s, std::span<const term>(&times, 1));
    const int col = s.toks[static_cast<unsigned>(st.tb)].col;
    if (s.bad)
        error(s, st.line, s.bad_col, s.bad_msg);
    else if (!v.known || v.fwd)
        error(s, st.line, col, "the count of times cannot use a symbol defined further on");
    else if (v.rel)
        error(s, st.line, col, "the count of times is a label's address: write a difference such as $-$$");
    else if (v.n < 0)
        error(s, st.line, col, "the count of times is negative: " + std::to_string(v.n));
    else if (v.n > image_max + 1)
        error(s, st.line, col, "the count of times " + std::to_string(v.n) + " makes more than 65,535 bytes");
    if (s.err) return -1;
    if (!s.emit && st.last >= 0 && st.last != v.n) st.shifts = true;
    st.last = v.n;
    if (st.shifts && s.emit) {
        error(s, st.line, col,
              "the count of times changes with the sizes of the code before it, which NASM settles in passes of "
              "its own: write a count that does not");
        return -1;
    }
    return v.n;
}

// The bytes of st, count times, up to the image's limit.
void repeat(state& s, stmt& st, std::int64_t count) {
    if (count == 0 && (s.emit || s.nasm)) {  // NASM reads the values even so
        const std::int64_t pc = s.pc;
        s.dry = true;
        encode(s, st);
        s.dry = false;
        s.pc = pc;
        return;
    }
    for (std::int64_t i = 0; i < count && !s.over && s.pc <= image_max; ++i) {
        const std::int64_t pc = s.pc;
        encode(s, st);
        if ((s.err && s.emit) || s.pc == pc) break;  // a repeat of nothing is nothing
    }
    if (s.pc > image_max && s.emit && !s.over) over_limit(s, st);
}

// NASM's view of the values of st that divide, which NASM reads in every
// pass while tamrel-asm reads a value of fixed size only in the last.
void nasm_view(state& s, const stmt& st) {
    for (const term& t : st.args)
        if (t.e >= 0) value_of(s, std::span<const term>(&t, 1));
    if (!st.m.disp.empty()) value_of(s, st.m.disp);
    s.bad = false;
}

// One pass over every statement; from, where given, gets the index of
// each statement's first diagnostic.
void pass(state& s, std::vector<std::size_t>* from = nullptr) {
    s.pc = 0;
    s.over = false;
    s.tell = s.emit;
    for (stmt& st : s.st) {
        if (from) from->push_back(s.out->diags.size());
        s.err = false;
        s.here = s.org + s.pc;
        s.cur = &st;
        if (s.nasm && st.divides && st.enc != e_equ && st.enc != e_org) nasm_view(s, st);
        if (s.emit && st.div0)
            error(s, st.line, st.div0,
                  "a pass of NASM's reads this divisor as 0 (the symbols defined further on in it cancel, or "
                  "have the values of the pass before) and stops with division by zero: define them before this "
                  "line");
        if (st.enc == e_equ) {
            st.last = s.here;
            equate(s, st);
            continue;
        }
        if (st.label >= 0) place(s, st);
        if (st.enc == e_org) {
            origin(s, st);
            continue;
        }
        const std::int64_t count = count_of(s, st);
        if (count >= 0) repeat(s, st, count);
    }
}

// The equs alone, last first, each with $ of its line in the pass just
// made, until none moves (at most max_passes times): a chain of equs each
// taking one defined further on settles here, at one sweep for the whole
// chain, rather than a pass for each link. The next pass reads them again.
void sweep_equs(state& s) {
    const bool moved = s.moved;
    const int line = s.moved_line, col = s.moved_col, which = s.moved_sym;
    for (int round = 0; round < max_passes; ++round) {
        s.moved = false;
        for (auto it = s.st.rbegin(); it != s.st.rend(); ++it)
            if (it->enc == e_equ) {
                s.err = false;
                s.here = it->last;
                equate(s, *it);
            }
        if (!s.moved) break;
    }
    s.moved = moved;
    s.moved_line = line;
    s.moved_col = col;
    s.moved_sym = which;
}

// Passes until no symbol moves; gives false when they do not settle.
bool settle(state& s) {
    for (s.pass = 1; s.pass <= max_passes; ++s.pass) {
        s.org_line = 0;
        s.moved = false;
        s.nasm = !s.widest;
        pass(s);
        s.nasm = false;
        s.cur = nullptr;
        if (!s.moved) return true;
        sweep_equs(s);
    }
    return false;
}

// Which jumps written without short NASM could make near: their reach in
// a layout with every variable displacement at two bytes, settled. Needed
// only where both are in the source.
void widest_layout(state& s) {
    bool near = false, var = false;
    for (const stmt& st : s.st) {
        if (st.enc == e_jmp && st.near) near = true;
        if (st.enc == e_mem && st.m.rm != -1 && !st.m.disp.empty() && !st.m.hint) var = true;
    }
    if (!near || !var) return;
    s.widest = true;
    const std::vector<sym> before = s.syms;
    settle(s);
    for (stmt& st : s.st) st.far_worst = false;
    s.pass = max_passes + 1;
    pass(s);  // the jumps' reach in the settled widest layout
    s.syms = before;
    s.widest = false;
    s.org = 0;
    for (stmt& st : s.st) {
        st.last = -1;
        st.shifts = false;
    }
}

// Whether st reads a symbol marked in bad, other than its own.
bool reads(const state& s, const stmt& st, const std::vector<char>& bad) {
    auto in = [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            const tok& t = s.toks[static_cast<unsigned>(i)];
            if (t.k == k_id && static_cast<int>(t.v) != st.label && bad[static_cast<unsigned>(t.v)]) return true;
        }
        return false;
    };
    for (const term& t : st.args)
        if (t.e >= 0 && in(t.b, t.e)) return true;
    for (const term& t : st.m.disp)
        if (in(t.b, t.e)) return true;
    return st.tb >= 0 && in(st.tb, st.te);
}

// The root cause first: the errors of statements that read a symbol whose
// definition failed (a line with an error, an equ whose value failed) are
// dropped, the definition's own error being the one to mend; an equ that
// reads one fails in turn.
void drop_cascades(state& s, const std::vector<std::size_t>& from) {
    std::vector<char> bad(s.syms.size());
    bool any = false;
    for (std::size_t i = 0; i < s.syms.size(); ++i) {
        bad[i] = s.syms[i].failed;
        any = any || bad[i];
    }
    std::vector<asm_diag>& d = s.out->diags;
    auto end_of = [&](std::size_t i) { return i + 1 < from.size() ? from[i + 1] : d.size(); };
    for (std::size_t i = 0; i < s.st.size(); ++i)
        if (s.st[i].enc == e_equ)
            for (std::size_t k = from[i]; k < end_of(i); ++k)
                if (d[k].error) {
                    bad[static_cast<unsigned>(s.st[i].label)] = 1;
                    any = true;
                }
    if (!any) return;
    std::vector<char> drop(s.st.size());
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < s.st.size(); ++i) {
            if (drop[i] || !reads(s, s.st[i], bad)) continue;
            drop[i] = true;
            if (s.st[i].enc == e_equ && !bad[static_cast<unsigned>(s.st[i].label)]) {
                bad[static_cast<unsigned>(s.st[i].label)] = 1;
                grew = true;
            }
        }
    }
    std::vector<asm_diag> kept;
    for (std::size_t i = 0, k = 0; k < d.size(); ++k) {
        while (i < s.st.size() && k >= end_of(i)) ++i;
        const bool own = i < s.st.size() && k >= from[i];
        if (!(own && drop[i] && d[k].error)) kept.push_back(std::move(d[k]));
    }
    d = std::move(kept);
}

// The diagnostics of the whole: a layout that did not settle, and org.
void report_layout(state& s, bool settled, std::int64_t org) {
    if (!settled) {
        const std::string name = s.moved_sym >= 0 ? shown(s.syms[static_cast<unsigned>(s.moved_sym)].name) : "?";
        report(s, s.moved_line ? s.moved_line : 1, s.moved_col ? s.moved_col : 1, true,
               "the sizes of the code do not settle: `" + name +
                   "' moves from pass to pass, as a value depends on its own size");
    }
    if (s.org_line == 0) {
        add_fix(report(s, 1, 1, false, "no org 100h: addresses start at 0, while tamrel loads a COM program at 100h"),
                1, 1, 1, "write org 100h", "org 100h\n");
        return;
    }
    if (org == 0x100) return;
    for (const stmt& st : s.st)
        if (st.line == s.org_line)
            report(s, st.line, st.args[0].b >= 0 ? s.toks[static_cast<unsigned>(st.args[0].b)].col : 1, false,
                   "org is not 100h: tamrel loads a COM program at 100h");
}

}  // namespace

}  // namespace assembler

bool asm_out::ok() const {
    for (const asm_diag& d : diags)
        if (d.error) return false;
    return true;
}

// A source over asm_source_max, or one whose assembly runs out of memory,
// is an error of its own.
asm_out assemble(std::string_view text) {
    asm_out out;
    if (text.size() > asm_source_max) {
        out.diags.push_back({1, 1, true, "the source is over 64 MiB, more than any source of a COM file needs", {}});
        return out;
    }
    try {
        out = assembler::assemble_all(text);
    } catch (const std::bad_alloc&) {
        out = asm_out{};
        out.diags.push_back({1, 1, true, "out of memory: the source is too large to assemble here", {}});
    }
    return out;
}

asm_out assembler::assemble_all(std::string_view text) {
    using namespace assembler;
    asm_out out;
    state s;
    s.out = &out;
    read_all(s, text);
    widest_layout(s);
    bool settled = settle(s);
    ++s.pass;
    s.emit = true;
    s.org_line = 0;
    s.moved = false;
    const std::int64_t org = s.org;
    std::vector<std::size_t> from;
    pass(s, &from);
    drop_cascades(s, from);
    if (s.moved) settled = false;  // never bytes of a layout that has not settled
    report_layout(s, settled, org);
    lint(s);
    root_first(s);
    if (!out.ok()) {
        out.bytes.clear();
        out.map.clear();
    }
    return out;
}
