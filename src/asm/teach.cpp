// What the assembler's diagnostics teach: the way to do without an
// instruction tamrel does not run, MASM's words named with NASM's way, the
// nearest label for a misspelt one, the silent traps of a program that
// assembles (warnings), and the quick fixes that mend each.
#include <algorithm>

#include "asm/internal.h"
#include "machine/machine.h"

namespace assembler {

std::string_view line_text(const state& s, int line) {
    const auto it = std::lower_bound(s.lines.begin(), s.lines.end(), line,
                                     [](const std::pair<int, std::uint32_t>& l, int n) { return l.first < n; });
    if (it == s.lines.end() || it->first != line) return {};
    std::string_view t = s.text.substr(it->second);
    t = t.substr(0, t.find('\n'));
    if (!t.empty() && t.back() == '\r') t.remove_suffix(1);  // a CR LF line end
    return t;
}

// The column just after the statement of a line: its comment and the
// blanks before it left out.
int stmt_end(const state& s, int line) {
    const std::string_view t = line_text(s, line);
    std::size_t n = 0, end = 0;
    char q = 0;
    for (; n < t.size(); ++n) {
        const char c = t[n];
        if (q) {
            if (c == q) q = 0;
        } else if (c == '\'' || c == '"') {
            q = c;
        } else if (c == ';') {
            break;
        }
        if (c != ' ' && c != '\t') end = n + 1;
    }
    return static_cast<int>(end) + 1;
}

void add_fix(asm_diag* d, int line, int col, int end, std::string name, std::string text) {
    if (d) d->fixes.push_back({line, col, line, end, std::move(name), std::move(text)});
}

void fix_delete_line(const state& s, asm_diag* d, int line, std::string name) {
    add_fix(d, line, 1, static_cast<int>(line_text(s, line).size()) + 1, std::move(name), "");
}

namespace {

// The edit distance of a and b, a swap of two neighbours counting one, or
// more than most when it passes most.
std::size_t distance(std::string_view a, std::string_view b, std::size_t most) {
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most) return most + 1;
    const std::size_t w = b.size() + 1;
    std::vector<std::size_t> d((a.size() + 1) * w);
    for (std::size_t j = 0; j < w; ++j) d[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        d[i * w] = i;
        for (std::size_t j = 1; j < w; ++j) {
            std::size_t v = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1,
                                      d[(i - 1) * w + j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                v = std::min(v, d[(i - 2) * w + j - 2] + 1);
            d[i * w + j] = v;
        }
    }
    return d[a.size() * w + b.size()];
}

// The defined symbol nearest to what was written (a local name as it is
// written, .x), or "" when none is near.
std::string nearest(state& s, std::string_view w) {
    if (++s.suggested > 20 || w.size() > 64) return "";  // a few, however many symbols are unknown
    const std::size_t most = w.size() <= 4 ? 1 : 2;
    std::string best;
    std::size_t got = most + 1;
    for (const sym& y : s.syms) {
        if (y.line == 0 || y.name.size() > 80) continue;
        std::string_view n = y.name;
        const std::size_t dot = n.find('.', 1);
        if (w[0] == '.' && dot != std::string_view::npos) n = n.substr(dot);
        const std::size_t d = lower(n) == lower(w) ? 0 : distance(n, w, most);
        if (d < got && n != w) {
            got = d;
            best = n;
        }
    }
    return best;
}

// How to do without an instruction tamrel does not run, ending with the
// lesson of the course that shows it.
struct way {
    const char* says;
    std::string_view words[24];
};

const way ways[] = {
    {"a loop is jmp short back to its start (lesson 4)", {"loop", "loope", "loopne", "loopnz", "loopz", "jcxz"}},
    {"a choice is the key run as the function number: mov ah, al, then int 21h (lesson 5)",
     {"cmp", "test", "ja",  "jae",  "jb",  "jbe", "jc",  "je",   "jg",  "jge",  "jl",  "jle",
      "jna", "jnae", "jnb", "jnbe", "jnc", "jne", "jng", "jnge", "jnl", "jnle", "jno", "jnp"}},
    {"a choice is the key run as the function number: mov ah, al, then int 21h (lesson 5)",
     {"jns", "jnz", "jo", "jp", "jpe", "jpo", "js", "jz"}},
    {"write the code in place of the call, and go back with jmp short (lesson 4)", {"call"}},
    {"an end is int 20h (lesson 1)", {"ret", "retf", "retn", "iret", "hlt"}},
    {"keep a value in another register with mov or xchg, as mov ah, al does (lesson 5)",
     {"push", "pop", "pushf", "popf"}},
    {"write the value the result would be, such as mov dl, 'B', or let the assembler work it out: mov dl, 'A' + 1 "
     "(lesson 2)",
     {"add", "adc", "sub", "sbb", "inc", "dec", "neg", "mul", "imul", "div", "idiv", "and",
      "or",  "xor", "not", "shl", "shr", "sal", "sar", "rol", "ror",  "rcl", "rcr",  "cbw"}},
    {"write a string with function 09h (lesson 1)",
     {"movsb", "movsw", "lodsb", "lodsw", "stosb", "stosw", "cmpsb", "cmpsw", "scasb", "scasw", "rep", "repe", "repne",
      "repnz", "repz", "xlat", "xlatb"}},
    {"keys come from int 21h functions 01h and 08h, characters go out with 02h (lesson 3)", {"in", "out"}},
};

}  // namespace

bool later_insn(std::string_view l) {
    return std::find(std::begin(later_mnemonics), std::end(later_mnemonics), l) != std::end(later_mnemonics);
}

std::string without(std::string_view m) {
    for (const way& w : ways)
        for (std::string_view x : w.words)
            if (!x.empty() && x == m) return w.says;
    return "";
}

void unknown_symbol(state& s, int line, const tok& t) {
    const std::string name = s.syms[static_cast<unsigned>(t.v)].name;
    const int col = t.col, end = t.col + static_cast<int>(t.s.size()) + t.x;  // x: written $name
    const char c = t.s[0];
    if (t.s.size() == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        const std::string q = "'" + std::string(t.s) + "'";
        add_fix(error(s, line, col, "unknown symbol `" + name + "': write " + q + " for the character " + name), line,
                col, end, "write " + q, q);
        return;
    }
    const std::string near = nearest(s, t.s);
    if (near.empty()) {
        error(s, line, col, "unknown symbol `" + shown(name) + "'");
        return;
    }
    add_fix(error(s, line, col, "unknown symbol `" + shown(name) + "': did you mean `" + shown(near) + "'?"), line, col,
            end, "write " + near, near);
}

namespace {

bool has_org(state& s) {
    if (s.has_org >= 0) return s.has_org;
    s.has_org = 0;
    for (std::size_t at = 0; at < s.text.size();) {
        std::size_t nl = s.text.find('\n', at);
        if (nl == std::string_view::npos) nl = s.text.size();
        const std::string_view t = s.text.substr(at, nl - at);
        at = nl + 1;
        const std::size_t i = t.find_first_not_of(" \t[");
        if (i != std::string_view::npos && t.size() > i + 3 && lower(t.substr(i, 3)) == "org" &&
            (t[i + 3] == ' ' || t[i + 3] == '\t'))
            s.has_org = 1;
    }
    return s.has_org;
}

constexpr const char* masm = "' is MASM's and TASM's, not NASM's: ";

}  // namespace

// A line of MASM's or TASM's frame around a program (.model, .code, end,
// assume, name proc, ...): its error, with NASM's way. Gives false when the
// line is none.
bool masm_line(state& s, int line, int b, int e) {
    const tok& t = s.toks[static_cast<unsigned>(b)];
    const tok* n = b + 1 < e ? &s.toks[static_cast<unsigned>(b + 1)] : nullptr;
    if (t.k != k_id || t.x || (n && (is_op(*n, ':') || is_key(*n, w_equ)))) return false;
    const std::string w = lower(t.s);
    const std::string said = "`" + shown(t.s) + masm;
    if (w == ".model" || w == ".code" || w == ".data" || w == ".stack" || w == ".const" || w == ".data?" ||
        w == ".startup" || w == ".8086" || w == ".186" || w == ".286" || w == ".386") {
        const bool top = w == ".model" && !has_org(s);
        asm_diag* d = error(s, line, t.col,
                            said + "a COM program is one section of code and data, loaded at 100h" +
                                (top ? ": write org 100h here" : ": delete this line"));
        if (top)
            add_fix(d, line, 1, static_cast<int>(line_text(s, line).size()) + 1, "write org 100h", "org 100h");
        else
            fix_delete_line(s, d, line, "delete " + w);
        return true;
    }
    if (w == ".exit") {
        add_fix(error(s, line, t.col, said + "a program ends with int 20h"), line, t.col, stmt_end(s, line),
                "write int 20h", "int 20h");
        return true;
    }
    if ((w == "end" && (!n || n->k == k_id)) || w == "assume") {
        const char* why = w == "end" ? "NASM needs no end, the program stops at its int 20h: delete this line"
                                     : "a COM program's segment registers all hold its one segment: delete this line";
        fix_delete_line(s, error(s, line, t.col, said + why), line, "delete " + w);
        return true;
    }
    if (!n) return false;
    const std::string w1 = lower(n->s);
    if (n->k == k_id && w1 == "proc") {
        add_fix(error(s, line, n->col,
                      "`" + shown(n->s) + masm + "in NASM a procedure is a label: write " + shown(t.s) + ":"),
                line, t.col, stmt_end(s, line), "write " + std::string(t.s) + ":", std::string(t.s) + ":");
        return true;
    }
    if ((n->k == k_id && (w1 == "endp" || w1 == "ends")) || is_key(*n, w_segment)) {
        fix_delete_line(s, error(s, line, n->col, "`" + shown(n->s) + masm + "NASM needs none: delete this line"), line,
                        "delete " + w1);
        return true;
    }
    return false;
}

// A keyword tamrel does not take where an instruction stands: what it is,
// and the way without it.
void refused_insn(state& s, int line, const tok& t) {
    const std::string l = lower(t.s);
    if (l == "lea") {  // lea r16, label (or [label]): mov r16, label gives the same address
        const std::string_view ln = line_text(s, line);
        const int end = stmt_end(s, line);
        const auto from = static_cast<std::size_t>(t.col - 1) + t.s.size();
        std::string ops;
        for (char c : ln.substr(from, static_cast<std::size_t>(end - 1) - from))
            if (c != '[' && c != ']') ops += c;
        ops.erase(0, ops.find_first_not_of(" \t"));
        // sp, bp, si and di take no mov r16, imm in tamrel: 8B loads the address itself
        const std::string reg = lower(ops.substr(0, 2));
        const std::size_t comma = ops.find(',');
        if ((reg == "sp" || reg == "bp" || reg == "si" || reg == "di") && comma != std::string::npos) {
            const std::size_t v = ops.find_first_not_of(" \t", comma + 1);
            ops = ops.substr(0, comma + 1) + " [" + (v == std::string::npos ? "" : ops.substr(v)) + "]";
        }
        asm_diag* d = error(s, line, t.col,
                            "tamrel does not run lea: write mov " + shown(ops) + ", which loads the same address" +
                                (ops.find('[') != std::string::npos ? " (8B, and prints MOV_X_P)" : ""));
        if (!ops.empty()) add_fix(d, line, t.col, end, "write mov " + ops, "mov " + ops);
        return;
    }
    if (l == "use32" || l == "use64") {
        add_fix(error(s, line, t.col, "a COM program is 16-bit code: write use16"), line, t.col,
                t.col + static_cast<int>(t.s.size()), "write use16", "use16");
        return;
    }
    if (later_insn(l)) {
        error(s, line, t.col,
              "`" + shown(t.s) + "' is an instruction of processors after the 8086: " + std::string(runs));
        return;
    }
    std::string w = without(l);
    if (!w.empty()) w[0] = static_cast<char>(w[0] - 'a' + 'A');  // a sentence of its own
    error(s, line, t.col,
          "`" + shown(t.s) + "' is not an instruction that tamrel runs: " + runs + (w.empty() ? "" : ". " + w));
}

// A word where an instruction stands that is none: the instruction of
// tamrel's it is one edit from, if any, as the fix.
void unknown_insn(state& s, int line, const tok& t) {
    std::string near;
    if (t.s.size() <= 8)
        for (int i = 0; i < runs_count && near.empty(); ++i)
            if (distance(lower(t.s), keywords[i].name, 1) <= 1) near = keywords[i].name;
    asm_diag* d = error(
        s, line, t.col,
        "unknown instruction `" + shown(t.s) + "': " + runs + (near.empty() ? "" : ". Did you mean " + near + "?"));
    if (!near.empty()) add_fix(d, line, t.col, t.col + static_cast<int>(t.s.size()), "write " + near, near);
}

// int 21 or int 20 without h: interrupt 15h or 14h, a trap.
void decimal_int(state& s, int line, const tok& t) {
    if (t.k != k_num || (t.s != "21" && t.s != "20")) return;
    const std::string h = std::string(t.s) + "h";
    add_fix(warning(s, line, t.col,
                    "int " + std::string(t.s) + " is int " + hex(static_cast<int>(t.v)) + "h (CD " +
                        hex(static_cast<int>(t.v)) + "): did you mean " + h + "?"),
            line, t.col, t.col + static_cast<int>(t.s.size()), "write " + h, h);
}

// mov r16, [label] in the last pass: tamrel loads the address itself, as
// mov r16, label does, and prints a trace line.
void label_load(state& s, const stmt& st, const char* reg, const char* trace) {
    if (st.enc == e_load && st.reg >= SP) return;  // the way tamrel loads an address into sp, bp, si or di
    const std::string_view ln = line_text(s, st.line);
    const std::size_t open = ln.find('[', static_cast<std::size_t>(st.col - 1));
    const std::size_t close = open == std::string_view::npos ? open : ln.find(']', open);
    if (close == std::string_view::npos) return;
    std::string in(ln.substr(open + 1, close - open - 1));
    in.erase(0, in.find_first_not_of(" \t"));
    in.erase(in.find_last_not_of(" \t") + 1);
    const std::string r(reg);
    add_fix(
        warning(s, st.line, st.col,
                "mov " + r + ", [" + shown(in) + "] loads the address " + shown(in) + " in tamrel, as mov " + r + ", " +
                    shown(in) + " does, and prints a trace line (" + trace + "): write mov " + r + ", " + shown(in)),
        st.line, static_cast<int>(open) + 1, static_cast<int>(close) + 2, "write " + in, in);
}

namespace {

// The label a value is, alone, or -1.
int label_in(const state& s, const stmt& st) {
    if (st.args.size() != 1 || st.args[0].e != st.args[0].b + 1) return -1;
    const tok& t = s.toks[static_cast<unsigned>(st.args[0].b)];
    if (t.k != k_id) return -1;
    const sym& y = s.syms[static_cast<unsigned>(t.v)];
    return y.equ || y.line == 0 || y.rel != 1 ? -1 : static_cast<int>(t.v);
}

// The fix that ends the string of the data at label with $.
void add_dollar(const state& s, asm_diag* d, int label) {
    std::size_t i = 0;
    while (i < s.st.size() && s.st[i].label != label) ++i;
    for (; i < s.st.size(); ++i) {
        const stmt& st = s.st[i];
        if (st.enc == e_db && !st.args.empty()) {
            const term& t = st.args.back();
            if (t.e < 0) {
                const tok& k = s.toks[static_cast<unsigned>(t.b)];
                const int at = k.col + 1 + static_cast<int>(k.s.size());
                add_fix(d, st.line, at, at, "add $", "$");
            } else {
                const int at = stmt_end(s, st.line);
                add_fix(d, st.line, at, at, "add $", ", '$'");
            }
            return;
        }
        if (st.enc != e_none) return;
    }
}

}  // namespace

// After the last pass: what AH and DX hold at each int 21h, line by line
// (a label a jmp names, a jmp, a memory form or data forgets them), for two traps: function
// 4Ch, which tamrel does not have, and 09h on a string with no $ after it.
void lint(state& s) {
    std::vector<char> target(s.syms.size());
    for (const stmt& st : s.st)
        if (st.enc == e_jmp)
            for (const term& t : st.args)
                for (int i = t.b; i < t.e; ++i)
                    if (s.toks[static_cast<unsigned>(i)].k == k_id)
                        target[static_cast<unsigned>(s.toks[static_cast<unsigned>(i)].v)] = 1;
    const bool image = s.out->ok();
    int ah = -1, dx = -1;  // AH's value, the label in DX; -1: not known
    const stmt* set_ah = nullptr;
    for (const stmt& st : s.st) {
        if (st.label >= 0 && target[static_cast<unsigned>(st.label)]) ah = dx = -1;
        if (st.tb >= 0) continue;
        auto value = [&] {
            const val v = value_of(s, st.args);
            const bool ok = !s.bad && v.known && v.rel == 0;
            s.bad = false;
            return ok ? static_cast<int>(v.n & 0xFFFF) : -1;
        };
        const int r = st.enc == e_op ? st.op - 0x90 : st.enc == e_imm8 ? st.op - 0xB0 : st.op - 0xB8;
        switch (st.enc) {
        case e_imm8:
            if (r == AH) {
                ah = value() & 0xFF;
                set_ah = &st;
            }
            break;
        case e_imm16:
            if (st.op == 0xA1) {
                ah = -1;
            } else if (r == AX) {
                const int v = value();
                ah = v < 0 ? -1 : v >> 8;
                set_ah = &st;
            } else if (r == DX) {
                dx = label_in(s, st);
            }
            break;
        case e_load:
            if (st.reg == AX) ah = -1;
            if (st.reg == DX) dx = label_in(s, st);
            break;
        case e_regs:
            if ((st.op == 0x88 && st.rm == AH) || (st.op != 0x88 && (st.rm == AX || st.reg == AX))) ah = -1;
            if (st.op != 0x88 && (st.rm == DX || st.reg == DX)) dx = -1;
            break;
        case e_op:
            if (st.op > 0x90 && st.op <= 0x97) {
                ah = -1;
                if (r == DX) dx = -1;
            }
            break;
        case e_jmp:
        case e_mem:  // its displacement bytes run as an instruction
        case e_db:
        case e_dw: ah = dx = -1; break;
        case e_int: {
            if (value() != 0x21) break;
            if (ah == 0x4C && set_ah)
                add_fix(warning(s, set_ah->line, set_ah->mcol, "4Ch does nothing in tamrel: end with int 20h"),
                        set_ah->line, set_ah->mcol, stmt_end(s, set_ah->line), "write int 20h", "int 20h");
            if (ah == 0x09 && dx >= 0 && image) {
                const sym& y = s.syms[static_cast<unsigned>(dx)];
                const std::int64_t at = y.v - s.org;
                const std::vector<std::uint8_t>& b = s.out->bytes;
                if (at >= 0 && at < static_cast<std::int64_t>(b.size()) &&
                    std::find(b.begin() + at, b.end(), '$') == b.end())
                    add_dollar(s,
                               warning(s, st.line, st.mcol,
                                       "function 09h writes the string at " + shown(y.name) +
                                           " up to a $, and none follows it: end the string with $"),
                               dx);
            }
            break;
        }
        default: break;
        }
    }
}

// The root cause first: a string that is not closed, then the errors of
// lines that fail to define a label another line uses, then the rest in
// source order.
void root_first(state& s) {
    std::vector<char> used(s.syms.size());
    auto mark = [&](int b, int e) {
        for (int i = b; i < e; ++i)
            if (s.toks[static_cast<unsigned>(i)].k == k_id)
                used[static_cast<unsigned>(s.toks[static_cast<unsigned>(i)].v)] = 1;
    };
    for (const stmt& st : s.st) {
        for (const term& t : st.args)
            if (t.e >= 0) mark(t.b, t.e);
        for (const term& t : st.m.disp) mark(t.b, t.e);
        if (st.tb >= 0) mark(st.tb, st.te);
    }
    std::vector<int> roots;  // the lines of such labels, in order
    for (std::size_t i = 0; i < s.syms.size(); ++i)
        if (s.syms[i].failed && s.syms[i].failed_line && used[i]) roots.push_back(s.syms[i].failed_line);
    std::sort(roots.begin(), roots.end());
    auto rank = [&](const asm_diag& d) {
        if (!d.error) return 2;
        if (d.message.rfind("a string that is not closed", 0) == 0) return 0;
        return std::binary_search(roots.begin(), roots.end(), d.line) ? 1 : 2;
    };
    std::stable_sort(s.out->diags.begin(), s.out->diags.end(), [&](const asm_diag& a, const asm_diag& b) {
        const int x = rank(a), y = rank(b);
        if (x != y) return x < y;
        return a.line != b.line ? a.line < b.line : a.col < b.col;
    });
}

}  // namespace assembler
