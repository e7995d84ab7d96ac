// The assembler: NASM's syntax for tamrel's instructions. Each line is read
// once into a statement; then passes lay the statements out until no label
// moves, as NASM's own passes do, and a last pass writes the bytes and
// reports. Sizes vary only where NASM's do: a displacement of a memory
// operand is one or two bytes by its value.
#include "asm/asm.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <unordered_map>

#include "text/disasm.h"
#include "machine/machine.h"

namespace {

constexpr std::uint32_t image_max = 65535;  // the largest COM file tamrel loads
constexpr int max_passes = 24;
constexpr int max_depth = 64;  // nesting of an expression

enum kind : std::uint8_t { k_id, k_num, k_str, k_op, k_reg8, k_reg16, k_key };

// Keywords that are no symbol: what a line may say after its label.
enum key : std::uint8_t {
    w_nop, w_mov, w_xchg, w_int, w_int3, w_jmp,  // the instructions tamrel runs
    w_db, w_dw, w_times, w_equ, w_org, w_cpu, w_bits, w_section, w_segment, w_use16,
    w_byte, w_word, w_short, w_near, w_far,
    w_other,  // an 8086 instruction or keyword that tamrel does not take
};

struct tok {
    kind k;
    std::uint8_t x;  // the register code, key, or for k_op the operator's first char
    int col;         // 1-based
    std::string_view s;
    std::uint64_t v;  // a number's value; a symbol's index
};

struct keyword {
    const char* name;
    kind k;
    std::uint8_t x;
};

constexpr keyword keywords[] = {
    {"al", k_reg8, AL}, {"cl", k_reg8, CL}, {"dl", k_reg8, DL}, {"bl", k_reg8, BL},
    {"ah", k_reg8, AH}, {"ch", k_reg8, CH}, {"dh", k_reg8, DH}, {"bh", k_reg8, BH},
    {"ax", k_reg16, AX}, {"cx", k_reg16, CX}, {"dx", k_reg16, DX}, {"bx", k_reg16, BX},
    {"sp", k_reg16, SP}, {"bp", k_reg16, BP}, {"si", k_reg16, SI}, {"di", k_reg16, DI},
    {"nop", k_key, w_nop}, {"mov", k_key, w_mov}, {"xchg", k_key, w_xchg}, {"int", k_key, w_int},
    {"int3", k_key, w_int3}, {"jmp", k_key, w_jmp}, {"db", k_key, w_db}, {"dw", k_key, w_dw},
    {"times", k_key, w_times}, {"equ", k_key, w_equ}, {"org", k_key, w_org}, {"cpu", k_key, w_cpu},
    {"bits", k_key, w_bits}, {"section", k_key, w_section}, {"segment", k_key, w_segment},
    {"use16", k_key, w_use16}, {"byte", k_key, w_byte}, {"word", k_key, w_word},
    {"short", k_key, w_short}, {"near", k_key, w_near}, {"far", k_key, w_far},
};

// The 8086's other instructions, and NASM's words that tamrel-asm does not
// take: an error names them as instructions tamrel does not run.
constexpr const char* others[] = {
    "aaa", "aad", "aam", "aas", "adc", "add", "and", "call", "cbw", "clc", "cld", "cli", "cmc",
    "cmp", "cmpsb", "cmpsw", "cwd", "daa", "das", "dec", "div", "hlt", "idiv", "imul", "in",
    "inc", "into", "iret", "ja", "jae", "jb", "jbe", "jc", "jcxz", "je", "jg", "jge", "jl", "jle",
    "jna", "jnae", "jnb", "jnbe", "jnc", "jne", "jng", "jnge", "jnl", "jnle", "jno", "jnp", "jns",
    "jnz", "jo", "jp", "jpe", "jpo", "js", "jz", "lahf", "lds", "lea", "les", "lock", "lodsb",
    "lodsw", "loop", "loope", "loopne", "loopnz", "loopz", "movsb", "movsw", "mul", "neg", "not",
    "or", "out", "pop", "popf", "push", "pushf", "rcl", "rcr", "rep", "repe", "repne", "repnz",
    "repz", "ret", "retf", "retn", "rol", "ror", "sahf", "sal", "sar", "sbb", "scasb", "scasw",
    "shl", "shr", "stc", "std", "sti", "stosb", "stosw", "sub", "test", "wait", "xlat", "xlatb",
    "xor", "int1", "icebp", "dd", "dq", "dt", "resb", "resw", "resd", "incbin", "align", "cs",
    "ds", "es", "ss", "eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi", "dword", "qword",
    "strict", "seg", "wrt", "global", "extern", "absolute", "struc", "endstruc", "istruc", "at",
    "iend", "default", "common", "static", "rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi", "spl", "bpl",
    "sil", "dil", "fs", "gs", "abs", "rel", "nosplit", "to", "tword", "oword", "yword", "zword", "alignb",
    "sectalign", "bnd", "nobnd", "o16", "o32", "o64", "a16", "a32", "a64", "xacquire", "xrelease", "float",
    "warning",
};

constexpr const char* runs = "tamrel runs only nop, mov, xchg, int, int3 and jmp short";

enum opk : std::uint8_t { o_r8, o_r16, o_mem, o_imm };

struct term {
    bool neg;
    int b, e;  // token range of a part of the displacement
};

struct opnd {
    opk k;
    int col;
    int reg;   // o_r8, o_r16: the register code
    int rm;    // o_mem: the rm field, or -1 for a direct address
    int hint;  // o_mem: 1 [byte ...], 2 [word ...], else 0
    std::vector<term> disp;  // o_mem: the displacement; o_imm: one term
};

// How a statement makes its bytes.
enum form : std::uint8_t {
    f_none,   // nothing (a label alone, a directive)
    f_fixed,  // n fixed bytes
    f_imm8,   // an opcode and a byte
    f_imm16,  // an opcode (and a ModRM byte when n = 2) and a word
    f_mem,    // an opcode, a ModRM byte and a displacement of 0 to 2 bytes
    f_jmp,    // EB and the distance
    f_db,     // bytes and strings
    f_dw,     // words and strings
    f_equ,    // a symbol := a value
    f_org,    // the origin
};

struct stmt {
    int line;
    form f = f_none;
    int n = 0;                      // f_fixed: how many of op's bytes; f_imm16: 1 or 2
    std::array<std::uint8_t, 2> op{};  // the opcode (and ModRM)
    bool near = false;              // f_jmp: written without short
    bool far_worst = false;         // f_jmp: out of reach in the widest layout
    int label = -1;                 // the symbol this line defines
    int lcol = 1;                   // where its name starts
    int tb = -1, te = -1;           // the times count, when the line has one
    int col = 1;                    // where the operand that needs a value starts
    std::vector<term> args;         // f_imm8/16, f_jmp, f_equ, f_org: one; f_db/f_dw: each item
    opnd m{};                       // f_mem: the memory operand
    std::int64_t last = -1;         // the times count or origin of the pass before
    bool shifts = false;            // it changed from one pass to the next
};

struct sym {
    std::string name;
    std::int64_t v = 0;
    int rel = 0;     // a label's address counts the section's start once
    int pass = 0;    // the pass that last defined it; 0: never
    int line = 0;    // where it is defined, 0 for nowhere
    bool equ = false;
    bool fwd = false;  // an equ whose value used a symbol defined further on
};

// A value: a number, and how many times the section's start is in it. A
// label's address has rel 1; a difference of two labels has rel 0.
struct val {
    std::int64_t n = 0;
    int rel = 0;
    bool known = true;  // no symbol in it is still undefined
    bool fwd = false;   // a symbol in it is defined further on
    bool risky = false; // it takes an equ defined further on whose value takes
                        // labels further on: NASM may never settle its size
};

struct state {
    std::vector<tok> toks;
    std::vector<stmt> st;
    std::vector<sym> syms;
    struct hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, int, hash, std::equal_to<>> index;
    std::string name;  // a local label's full name, built here
    asm_out* out;
    int pass = 0;
    bool emit = false;   // the last pass: bytes and diagnostics
    bool widest = false; // every variable displacement at two bytes
    bool any_near = false, any_var = false;
    std::int64_t org = 0;
    int org_line = 0;
    std::int64_t pc = 0;   // the offset in the image
    std::int64_t here = 0; // $: the address of the line
    bool over = false;     // the image has passed its limit
    bool moved = false;    // a symbol got a value, or another one, in this pass
    int moved_line = 0, moved_col = 0, moved_sym = -1;  // the first one
    bool err = false;      // a pass-time error on this statement
    // the expression being read
    int p = 0, e = 0, depth = 0;
    bool lookup = false;   // evaluate symbols (else only read the syntax)
    bool bad = false;
    int bad_col = 0;
    std::string bad_msg;
};

void diag(state& s, int line, int col, bool error, std::string msg) {
    s.out->diags.push_back({line, col, error, std::move(msg)});
}

std::string lower(std::string_view w) {
    std::string l(w);
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return l;
}

// A word of the source for a message, cut to 40 characters.
std::string shown(std::string_view w) { return w.size() <= 40 ? std::string(w) : std::string(w.substr(0, 40)) + "..."; }

bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.'; }
bool ident_char(char c) {
    return ident_start(c) || (c >= '0' && c <= '9') || c == '$' || c == '#' || c == '@' || c == '~' || c == '?';
}

int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// A number as NASM writes it: 255, 0ffh, 0xff, $0ff, 0b101, 101b, 17q,
// 17o, 0o17, 0d99, 99d; underscores anywhere after the first digit.
bool number(std::string_view w, std::uint64_t& v) {
    char buf[72];
    std::size_t n = 0;
    for (char c : w)
        if (c != '_') {
            if (n == sizeof buf) return false;  // too long for any 64-bit value
            buf[n++] = c;
        }
    std::string_view d(buf, n);
    int radix = 10;
    auto radix_of = [](char c) {
        switch (c) {
        case 'x': case 'X': case 'h': case 'H': return 16;
        case 'b': case 'B': case 'y': case 'Y': return 2;
        case 'o': case 'O': case 'q': case 'Q': return 8;
        case 'd': case 'D': return 10;
        default: return 0;
        }
    };
    if (d[0] == '$') {
        d.remove_prefix(1);
        radix = 16;
    } else if (d.size() > 2 && d[0] == '0' && radix_of(d[1]) == 16) {
        d.remove_prefix(2);
        radix = 16;
    } else if (d.size() > 1 && (d.back() == 'h' || d.back() == 'H')) {
        d.remove_suffix(1);
        radix = 16;
    } else if (d.size() > 2 && d[0] == '0' && radix_of(d[1]) && d[1] != 'x' && d[1] != 'X') {
        radix = radix_of(d[1]);
        d.remove_prefix(2);
    } else if (d.size() > 1 && radix_of(d.back()) && radix_of(d.back()) != 16) {
        radix = radix_of(d.back());
        d.remove_suffix(1);
    }
    if (d.empty()) return false;
    v = 0;
    for (char c : d) {
        const int x = digit(c);
        if (x >= radix) return false;
        if (v > (~std::uint64_t{0} - static_cast<unsigned>(x)) / static_cast<unsigned>(radix)) return false;
        v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(x);
    }
    return true;
}

// Splits one line into tokens. Gives false, with a diagnostic, when it
// cannot.
bool lex(state& s, std::string_view ln, int line) {
    std::size_t i = 0;
    while (i < ln.size()) {
        const char c = ln[i];
        const int col = static_cast<int>(i) + 1;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == ';') break;
        if (c == '\'' || c == '"') {
            const std::size_t q = ln.find(c, i + 1);
            if (q == std::string_view::npos) {
                diag(s, line, col, true, "a string that is not closed");
                return false;
            }
            s.toks.push_back({k_str, 0, col, ln.substr(i + 1, q - i - 1), 0});
            i = q + 1;
            continue;
        }
        if (c == '`') {
            diag(s, line, col, true, "backquoted strings are not supported: write '...' or \"...\"");
            return false;
        }
        if ((c >= '0' && c <= '9') || (c == '$' && i + 1 < ln.size() && ln[i + 1] >= '0' && ln[i + 1] <= '9')) {
            std::size_t j = i + 1;
            while (j < ln.size() && (ident_char(ln[j]) && ln[j] != '$')) ++j;
            const std::string_view w = ln.substr(i, j - i);
            std::uint64_t v = 0;
            if (w.find('.') != std::string_view::npos) {
                diag(s, line, col, true, "floating-point numbers are not supported: `" + shown(w) + "'");
                return false;
            }
            if (!number(w, v)) {
                diag(s, line, col, true, "cannot read the number `" + shown(w) + "'");
                return false;
            }
            s.toks.push_back({k_num, 0, col, w, v});
            i = j;
            continue;
        }
        if (ident_start(c)) {
            std::size_t j = i + 1;
            while (j < ln.size() && ident_char(ln[j])) ++j;
            s.toks.push_back({k_id, 0, col, ln.substr(i, j - i), 0});
            i = j;
            continue;
        }
        std::size_t n = 1;
        switch (c) {
        case '$': n = i + 1 < ln.size() && ln[i + 1] == '$' ? 2 : 1; break;
        case '<': case '>':
            if (i + 1 >= ln.size() || ln[i + 1] != c) {
                diag(s, line, col, true, std::string("cannot read `") + c + "': tamrel-asm takes the operators + - * / % << >> & | ^ ~");
                return false;
            }
            n = 2;
            break;
        case '/': n = i + 1 < ln.size() && ln[i + 1] == '/' ? 2 : 1; break;
        case '%':
            if (i == 0 || (i > 0 && ln.find_first_not_of(" \t", 0) == i)) {
                diag(s, line, col, true, "preprocessor directives (%define, %include, ...) are not supported");
                return false;
            }
            n = i + 1 < ln.size() && ln[i + 1] == '%' ? 2 : 1;
            if (i + n < ln.size() && ln[i + n] != ' ' && ln[i + n] != '\t') {
                diag(s, line, col, true, "write a space after %: NASM's preprocessor reads %2 or %x as a macro parameter");
                return false;
            }
            break;
        case '+': case '-': case '*': case '&': case '|': case '^': case '~':
        case '(': case ')': case '[': case ']': case ',': case ':': break;
        default: {
            const unsigned char u = static_cast<unsigned char>(c);
            char what[16];
            std::snprintf(what, sizeof what, u < 0x20 || u >= 0x7f ? "byte 0x%02x" : "`%c'", u < 0x20 || u >= 0x7f ? u : c);
            diag(s, line, col, true, std::string("cannot read ") + what + " here");
            return false;
        }
        }
        // one char names each operator: // is d, %% is m, $$ is S
        char x = c;
        if (n == 2) x = c == '/' ? 'd' : c == '%' ? 'm' : c == '$' ? 'S' : c;
        s.toks.push_back({k_op, static_cast<std::uint8_t>(x), col, ln.substr(i, n), 0});
        i += n;
    }
    return true;
}

// NASM's names of the registers of later processors, which no label may
// take: k0-7, r8-15 (b, w, d), xmm/ymm/zmm0-31, mm0-7, st0-7, cr0-15,
// dr0-15, tr0-7, bnd0-3, tmm0-7 (rax... and fs, gs are among the others).
bool later_register(std::string_view l) {
    struct family {
        std::string_view prefix;
        int count;
    };
    static constexpr family families[] = {{"k", 8}, {"r", 16}, {"xmm", 32}, {"ymm", 32}, {"zmm", 32}, {"mm", 8},
                                          {"st", 8}, {"cr", 16}, {"dr", 16}, {"tr", 8}, {"bnd", 4}, {"tmm", 8}};
    for (const family& f : families) {
        const std::size_t n = f.prefix.size();
        if (l.size() <= n || l.substr(0, n) != f.prefix) continue;
        std::size_t i = n;
        int v = 0;
        while (i < l.size() && l[i] >= '0' && l[i] <= '9' && i < n + 2) v = v * 10 + (l[i++] - '0');
        if (i == n || (l[n] == '0' && i > n + 1) || v >= f.count) continue;
        if (f.prefix == "r") {  // r8 to r15, and their b, w and d halves
            if (v >= 8 && (i == l.size() || (i + 1 == l.size() && (l[i] == 'b' || l[i] == 'w' || l[i] == 'd')))) return true;
            continue;
        }
        if (i == l.size()) return true;
    }
    return false;
}

// The keyword an identifier is, if any (case does not count).
void classify(tok& t) {
    struct entry {
        kind k;
        std::uint8_t x;
    };
    static const std::unordered_map<std::string_view, entry> table = [] {
        std::unordered_map<std::string_view, entry> m;
        for (const keyword& k : keywords) m.emplace(k.name, entry{k.k, k.x});
        for (const char* o : others) m.emplace(o, entry{k_key, w_other});
        return m;
    }();
    if (t.k != k_id || t.s.size() > 8) return;
    char buf[8];
    for (std::size_t i = 0; i < t.s.size(); ++i) {
        const char c = t.s[i];
        buf[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view l(buf, t.s.size());
    const auto it = table.find(l);
    if (it != table.end()) {
        t.k = it->second.k;
        t.x = it->second.x;
    } else if (later_register(l)) {
        t.k = k_key;
        t.x = w_other;
    }
}

bool is_op(const tok& t, char o) { return t.k == k_op && t.x == o; }

// ---- expressions ----

void fail(state& s, int col, std::string msg) {
    if (s.bad) return;
    s.bad = true;
    s.bad_col = col;
    s.bad_msg = std::move(msg);
}

int tok_col(state& s, int p) { return p < s.e ? s.toks[static_cast<unsigned>(p)].col : (s.e > 0 ? s.toks[static_cast<unsigned>(s.e - 1)].col + static_cast<int>(s.toks[static_cast<unsigned>(s.e - 1)].s.size()) : 1); }

val expr(state& s);

val primary(state& s) {
    val r;
    if (s.p >= s.e) {
        fail(s, tok_col(s, s.p), "a value is missing");
        return r;
    }
    const tok& t = s.toks[static_cast<unsigned>(s.p)];
    ++s.p;
    switch (t.k) {
    case k_num: r.n = static_cast<std::int64_t>(t.v); return r;
    case k_str:
        if (t.s.size() > 8) {
            fail(s, t.col, "a character constant holds at most 8 characters");
            return r;
        }
        for (std::size_t i = t.s.size(); i-- > 0;)
            r.n = static_cast<std::int64_t>(static_cast<std::uint64_t>(r.n) << 8 | static_cast<unsigned char>(t.s[i]));
        return r;
    case k_id: {
        if (!s.lookup) return r;
        const sym& y = s.syms[static_cast<unsigned>(t.v)];
        if (y.pass == 0) {
            r.known = false;
            return r;
        }
        if (y.pass < s.pass || y.fwd) r.fwd = true;
        if (y.equ && y.fwd && y.pass < s.pass) r.risky = true;
        r.n = y.v;
        r.rel = y.rel;
        return r;
    }
    case k_reg8: case k_reg16:
        fail(s, t.col, "a register cannot be part of a value here: `" + shown(t.s) + "'");
        return r;
    case k_key: {
        const std::string l = lower(t.s);
        if (l == "cs" || l == "ds" || l == "es" || l == "ss")
            fail(s, t.col, "tamrel has no segment registers: `" + shown(t.s) + "'");
        else
            fail(s, t.col, "`" + shown(t.s) + "' cannot be part of a value");
        return r;
    }
    case k_op:
        if (t.x == '$') {
            r.n = s.here;
            r.rel = 1;
            return r;
        }
        if (t.x == 'S') {
            r.n = s.org;
            r.rel = 1;
            return r;
        }
        if (t.x == '(') {
            r = expr(s);
            if (s.p < s.e && is_op(s.toks[static_cast<unsigned>(s.p)], ')'))
                ++s.p;
            else
                fail(s, tok_col(s, s.p), "a `)' is missing");
            return r;
        }
        break;
    }
    fail(s, t.col, "a value is missing before `" + shown(t.s) + "'");
    return r;
}

val combine(state& s, val a, val b, char o, int col) {
    val r;
    r.known = a.known && b.known;
    r.fwd = a.fwd || b.fwd;
    r.risky = a.risky || b.risky;
    const auto x = static_cast<std::uint64_t>(a.n), y = static_cast<std::uint64_t>(b.n);
    std::uint64_t v = 0;
    if (o == '+' || o == '-') {
        v = o == '+' ? x + y : x - y;
        r.rel = o == '+' ? a.rel + b.rel : a.rel - b.rel;
        r.n = static_cast<std::int64_t>(v);
        return r;
    }
    if ((a.rel || b.rel) && s.lookup) {
        fail(s, col, "a label's address can only be added to or subtracted from: take a difference of labels first");
        return r;
    }
    switch (o) {
    case '*': v = x * y; break;
    case '/': case 'd': case '%': case 'm':  // d is //, m is %%
        if (y == 0) {
            if (r.known && s.lookup) fail(s, col, "division by zero");
            return r;
        }
        if (o == '/') v = x / y;
        else if (o == '%') v = x % y;
        else if (a.n == INT64_MIN && b.n == -1) v = o == 'd' ? x : 0;
        else v = static_cast<std::uint64_t>(o == 'd' ? a.n / b.n : a.n % b.n);
        break;
    case '<': v = x << (y & 63); break;
    case '>': v = x >> (y & 63); break;
    case '&': v = x & y; break;
    case '|': v = x | y; break;
    case '^': v = x ^ y; break;
    }
    r.n = static_cast<std::int64_t>(v);
    return r;
}

// The precedence level of a binary operator, loosest first, or -1.
constexpr int levels = 6;
int level_of(const tok& t) {
    if (t.k != k_op) return -1;
    switch (t.x) {
    case '|': return 0;
    case '^': return 1;
    case '&': return 2;
    case '<': case '>': return 3;
    case '+': case '-': return 4;
    case '*': case '/': case 'd': case '%': case 'm': return 5;
    default: return -1;
    }
}

val unary(state& s);

// Binary operators by precedence climbing: those of level min or looser
// bind after the tighter ones, each level from the left.
val binary(state& s, int min) {
    val a = unary(s);
    while (!s.bad && s.p < s.e) {
        const tok& t = s.toks[static_cast<unsigned>(s.p)];
        const int l = level_of(t);
        if (l < min) break;
        ++s.p;
        const val b = binary(s, l + 1);
        a = combine(s, a, b, static_cast<char>(t.x), t.col);
    }
    return a;
}

val unary(state& s) {
    if (++s.depth > max_depth) {
        fail(s, tok_col(s, s.p), "an expression nested too deeply");
        --s.depth;
        return {};
    }
    val r;
    if (s.p < s.e && (is_op(s.toks[static_cast<unsigned>(s.p)], '-') || is_op(s.toks[static_cast<unsigned>(s.p)], '+') ||
                      is_op(s.toks[static_cast<unsigned>(s.p)], '~'))) {
        const tok& t = s.toks[static_cast<unsigned>(s.p++)];
        r = unary(s);
        if (t.x == '-') {
            r.n = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(r.n));
            r.rel = -r.rel;
        } else if (t.x == '~') {
            if (r.rel && s.lookup) fail(s, t.col, "a label's address cannot be complemented");
            r.n = ~r.n;
        }
    } else {
        r = primary(s);
    }
    --s.depth;
    return r;
}

val expr(state& s) {
    if (++s.depth > max_depth) {
        fail(s, tok_col(s, s.p), "an expression nested too deeply");
        --s.depth;
        return {};
    }
    val r = binary(s, 0);
    --s.depth;
    return r;
}

// Evaluates the terms of an operand (each an expression, added or
// subtracted) with the symbols' values of now.
val eval(state& s, std::span<const term> ts) {
    val r;
    for (const term& t : ts) {
        s.p = t.b;
        s.e = t.e;
        s.depth = 0;
        s.lookup = true;
        val v = expr(s);
        r = combine(s, r, v, t.neg ? '-' : '+', 0);
    }
    if (r.known && r.rel != 0 && r.rel != 1 && !ts.empty())
        fail(s, s.toks[static_cast<unsigned>(ts[0].b)].col, "a value can hold one label's address, added: not subtracted, nor two");
    return r;
}

// ---- reading a line ----

struct reader {
    state& s;
    int line;
    int p, e;  // the line's tokens
    bool ok = true;

    const tok* peek() const { return p < e ? &s.toks[static_cast<unsigned>(p)] : nullptr; }
    int col() const { return p < e ? s.toks[static_cast<unsigned>(p)].col : end_col(); }
    int end_col() const {
        if (e == 0 || e <= p - 1) return 1;
        const tok& t = s.toks[static_cast<unsigned>(e - 1)];
        return t.col + static_cast<int>(t.s.size()) + (t.k == k_str ? 2 : 0);
    }
    void error(int c, std::string msg) {
        if (!ok) return;
        ok = false;
        diag(s, line, c, true, std::move(msg));
    }
    // Reads an expression's extent from p; gives its term.
    term value(bool neg = false) {
        s.p = p;
        s.e = e;
        s.depth = 0;
        s.lookup = false;
        s.bad = false;
        expr(s);
        if (s.bad) error(s.bad_col, s.bad_msg);
        term t{neg, p, s.p};
        p = s.p;
        return t;
    }
};

// Resolves the symbols named in tokens b..e to indices, creating them;
// a local name (.x) is under the last label without a dot.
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

// A memory operand [...] from p (at the '[').
opnd memory(reader& r) {
    opnd o{o_mem, r.col(), 0, -1, 0, {}};
    ++r.p;
    if (r.peek() && r.peek()->k == k_key && (r.peek()->x == w_byte || r.peek()->x == w_word)) {
        o.hint = r.peek()->x == w_byte ? 1 : 2;
        ++r.p;
    }
    bool bx = false, bp = false, si = false, di = false;
    bool neg = false;
    // no register: the whole of it is one address, any expression
    bool regs = false;
    for (int i = r.p; i < r.e && !is_op(r.s.toks[static_cast<unsigned>(i)], ']'); ++i)
        if (r.s.toks[static_cast<unsigned>(i)].k == k_reg16 || r.s.toks[static_cast<unsigned>(i)].k == k_reg8) regs = true;
    if (!regs && r.peek() && !is_op(*r.peek(), ']')) {
        o.disp.push_back(r.value());
        if (r.ok && r.peek() && is_op(*r.peek(), ']')) ++r.p;
        else if (r.ok && r.peek() && is_op(*r.peek(), ':')) r.error(r.peek()->col, "tamrel has no segment registers: an address takes no segment");
        else r.error(r.col(), "a `]' is missing");
        if (o.hint == 1) r.error(o.col, "a direct address is a word: [byte ...] cannot hold it");
        return o;
    }
    while (r.ok) {
        const tok* t = r.peek();
        if (!t) {
            r.error(r.col(), "a `]' is missing");
            break;
        }
        if (t->k == k_reg16 && (r.p + 1 >= r.e || is_op(r.s.toks[static_cast<unsigned>(r.p + 1)], ']') ||
                                is_op(r.s.toks[static_cast<unsigned>(r.p + 1)], '+') || is_op(r.s.toks[static_cast<unsigned>(r.p + 1)], '-'))) {
            bool* slot = t->x == BX ? &bx : t->x == BP ? &bp : t->x == SI ? &si : t->x == DI ? &di : nullptr;
            if (!slot || neg || *slot) {
                r.error(t->col, "an address is [bx or bp, plus si or di, plus a number]: `" + shown(t->s) + "' cannot stand here");
                break;
            }
            *slot = true;
            ++r.p;
        } else if (t->k == k_reg8 || t->k == k_reg16) {
            r.error(t->col, "an address is [bx or bp, plus si or di, plus a number]: `" + shown(t->s) + "' cannot stand here");
            break;
        } else {
            // one term of the displacement, at the level of * and /
            r.s.p = r.p;
            r.s.e = r.e;
            r.s.depth = 0;
            r.s.lookup = false;
            r.s.bad = false;
            binary(r.s, levels - 1);
            if (r.s.bad) {
                r.error(r.s.bad_col, r.s.bad_msg);
                break;
            }
            o.disp.push_back({neg, r.p, r.s.p});
            r.p = r.s.p;
        }
        const tok* n = r.peek();
        if (n && is_op(*n, ']')) {
            ++r.p;
            break;
        }
        if (n && (is_op(*n, '+') || is_op(*n, '-'))) {
            neg = is_op(*n, '-');
            ++r.p;
            continue;
        }
        if (n && is_op(*n, ':')) r.error(n->col, "tamrel has no segment registers: an address takes no segment");
        else r.error(r.col(), "a `]' is missing");
    }
    if ((bx && bp) || (si && di)) {
        r.error(o.col, "an address is [bx or bp, plus si or di, plus a number]");
        return o;
    }
    static constexpr std::array<int, 16> rms = {
        // index: bx | bp<<1 | si<<2 | di<<3
        -1, 7, 6, -2, 4, 0, 2, -2, 5, 1, 3, -2, -2, -2, -2, -2};
    o.rm = rms[static_cast<unsigned>(bx | bp << 1 | si << 2 | di << 3)];
    if (o.rm == -1 && o.disp.empty()) r.error(o.col, "an address is missing in []");
    if (o.rm == -1 && o.hint == 1) r.error(o.col, "a direct address is a word: [byte ...] cannot hold it");
    return o;
}

// One operand, from p.
opnd operand(reader& r) {
    int size = 0;
    const int c0 = r.col();
    if (r.peek() && r.peek()->k == k_key && (r.peek()->x == w_byte || r.peek()->x == w_word)) {
        size = r.peek()->x == w_byte ? 1 : 2;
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
    if (t->k == k_key && t->x == w_other) {
        r.error(t->col, "`" + shown(t->s) + "' cannot be an operand of tamrel's instructions");
        return o;
    }
    if (is_op(*t, '[')) {
        o = memory(r);
        o.col = c0;
        o.reg = size;  // the size said before [, checked against the register
        return o;
    }
    o.disp.push_back(r.value());
    o.reg = size;
    return o;
}

// An opcode for a message: "BC".
std::string hex(int v) {
    char x[4];
    std::snprintf(x, sizeof x, "%02X", v);
    return x;
}

// Bytes as NASM's db writes them, for a message: "db 87h, 0C4h".
std::string db_of(std::initializer_list<int> b) {
    std::string t = "db ";
    char x[8];
    for (int v : b) {
        std::snprintf(x, sizeof x, v >= 0xA0 ? "%s0%02Xh" : "%s%02Xh", t.size() > 3 ? ", " : "", v);
        t += x;
    }
    return t;
}

const char* const r16n[] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};

// mov and xchg: picks NASM's encoding, or says why tamrel does not run it.
void moves(reader& r, stmt& st, bool xchg, int mcol) {
    opnd a = operand(r);
    if (!r.ok) return;
    if (!r.peek() || !is_op(*r.peek(), ',')) {
        r.error(r.col(), "a comma and a second operand are missing");
        return;
    }
    ++r.p;
    opnd b = operand(r);
    if (!r.ok) return;
    if (r.peek()) {
        r.error(r.col(), "cannot read `" + shown(r.peek()->s) + "' after the operands");
        return;
    }
    const char* name = xchg ? "xchg" : "mov";
    auto reg_size = [](const opnd& o) { return o.k == o_r8 ? 1 : o.k == o_r16 ? 2 : 0; };
    if (a.k == o_mem && b.k == o_mem) {
        r.error(a.col, std::string(name) + " takes at most one memory operand");
        return;
    }
    if (reg_size(a) && reg_size(b) && reg_size(a) != reg_size(b)) {
        r.error(b.col, "the operands' sizes differ: a byte register and a word register");
        return;
    }
    if ((a.k == o_mem && a.reg && reg_size(b) && a.reg != reg_size(b)) || (b.k == o_mem && b.reg && reg_size(a) && b.reg != reg_size(a))) {
        r.error(a.k == o_mem ? a.col : b.col, "the size before [ does not match the register");
        return;
    }
    if (xchg) {
        if (a.k == o_imm || b.k == o_imm) {
            r.error(a.k == o_imm ? a.col : b.col, "xchg exchanges two registers, or a register and memory");
            return;
        }
        if (a.k == o_r8 || b.k == o_r8) {
            r.error(mcol, "tamrel does not run xchg of byte registers (86): " + std::string(runs));
            return;
        }
        if (a.k == o_r16 && b.k == o_r16) {
            if (a.reg == AX || b.reg == AX) {
                const int o = a.reg == AX ? b.reg : a.reg;
                if (o >= SP) {
 r.error(mcol, "tamrel does not run xchg " + std::string(r16n[a.reg]) + ", " + r16n[b.reg] + " (NASM's " + hex(0x90 + o) +
                                      "): write " + db_of({0x87, 0xC0 | a.reg << 3 | b.reg}) + ", the same exchange as 87 with a ModRM byte");
                    return;
                }
                st.f = f_fixed;
                st.n = 1;
                st.op[0] = static_cast<std::uint8_t>(0x90 + o);
                return;
            }
            st.f = f_fixed;
            st.n = 2;
            st.op = {0x87, static_cast<std::uint8_t>(0xC0 | a.reg << 3 | b.reg)};
            return;
        }
        const opnd& m = a.k == o_mem ? a : b;
        const opnd& g = a.k == o_mem ? b : a;
        st.f = f_mem;
        st.op = {0x87, static_cast<std::uint8_t>(g.reg << 3)};
        st.m = m;
        return;
    }
    // mov
    if (a.k == o_imm) {
        r.error(a.col, "mov cannot write to a value");
        return;
    }
    if (a.k == o_r8 || a.k == o_r16) {
        const bool w = a.k == o_r16;
        if (b.k == o_imm) {
            if (b.reg && b.reg != (w ? 2 : 1)) {
                r.error(b.col, "the size does not match the register");
                return;
            }
            if (w && a.reg >= SP) {
                r.error(mcol, "tamrel does not run mov " + std::string(r16n[a.reg]) + ", imm (NASM's " +
                                  hex(0xB8 + a.reg) + "): write mov " + r16n[a.reg] +
                                  ", [value] (8B, which sets " + r16n[a.reg] +
                                  " to the value and prints MOV_X_P), or mov ax, value then mov " + r16n[a.reg] + ", ax");
                return;
            }
            st.f = w ? f_imm16 : f_imm8;
            st.n = 1;
            st.op[0] = static_cast<std::uint8_t>((w ? 0xB8 : 0xB0) + a.reg);
            st.args = b.disp;
            st.col = b.col;
            return;
        }
        if (b.k == o_r8 || b.k == o_r16) {
            st.f = f_fixed;
            st.n = 2;
            st.op = {static_cast<std::uint8_t>(w ? 0x89 : 0x88), static_cast<std::uint8_t>(0xC0 | b.reg << 3 | a.reg)};
            return;
        }
        // a register from memory
        if (!w) {
            r.error(mcol, std::string("tamrel does not run mov of a byte register from memory (NASM's ") +
                              (b.rm == -1 && a.reg == AL ? "A0" : "8A") + "): " + runs);
            return;
        }
        if (b.rm != -1) {
            r.error(b.col, "tamrel runs 8B only as mov r16, [address] with a direct address: it takes every 8B as 4 bytes, "
                           "the last two the value; write the bytes with db and dw");
            return;
        }
        if (b.hint == 1) {
            r.error(b.col, "a direct address is a word");
            return;
        }
        st.args = b.disp;
        st.col = b.col;
        st.f = f_imm16;
        if (a.reg == AX) {
            st.n = 1;
            st.op[0] = 0xA1;
        } else {
            st.n = 2;
            st.op = {0x8B, static_cast<std::uint8_t>(a.reg << 3 | 6)};
        }
        return;
    }
    // a = memory
    if (b.k == o_imm) {
        r.error(mcol, "tamrel does not run mov of a value into memory (C6, C7): " + std::string(runs));
        return;
    }
    if (a.rm == -1 && b.reg == AX && b.k == o_r16) {
        r.error(mcol, "tamrel does not run mov [address], ax (NASM's A3): " + std::string(runs));
        return;
    }
    if (a.rm == -1 && b.reg == AL && b.k == o_r8) {
        r.error(mcol, "tamrel does not run mov [address], al (NASM's A2): " + std::string(runs));
        return;
    }
    st.f = f_mem;
    st.op = {static_cast<std::uint8_t>(b.k == o_r16 ? 0x89 : 0x88), static_cast<std::uint8_t>(b.reg << 3)};
    st.m = a;
}

// An instruction or data directive from p (at its keyword).
void statement(reader& r, stmt& st) {
    const tok& t = *r.peek();
    const int mcol = t.col;
    ++r.p;
    auto done = [&] {
        if (r.ok && r.peek()) r.error(r.col(), "cannot read `" + shown(r.peek()->s) + "' here");
    };
    switch (t.x) {
    case w_nop:
        st.f = f_fixed;
        st.n = 1;
        st.op[0] = 0x90;
        done();
        return;
    case w_int3:
        st.f = f_fixed;
        st.n = 1;
        st.op[0] = 0xCC;
        done();
        return;
    case w_int:
        if (r.peek() && r.peek()->k == k_key && r.peek()->x == w_byte) ++r.p;
        if (!r.peek()) {
            r.error(r.col(), "int needs its number");
            return;
        }
        st.col = r.col();
        st.f = f_imm8;
        st.n = 1;
        st.op[0] = 0xCD;
        st.args.push_back(r.value());
        done();
        return;
    case w_jmp:
        st.near = true;
        if (r.peek() && r.peek()->k == k_key && r.peek()->x == w_short) {
            st.near = false;
            ++r.p;
        } else if (r.peek() && r.peek()->k == k_key && (r.peek()->x == w_near || r.peek()->x == w_far)) {
            r.error(r.col(), "tamrel runs only the short jump (EB): write jmp short");
            return;
        }
        if (!r.peek()) {
            r.error(r.col(), "jmp needs a label to jump to");
            return;
        }
        if (r.peek()->k == k_reg16 || r.peek()->k == k_reg8 || is_op(*r.peek(), '[')) {
            r.error(r.col(), "tamrel runs only the short jump to a label (EB): " + std::string(runs));
            return;
        }
        st.col = r.col();
        st.f = f_jmp;
        st.args.push_back(r.value());
        if (r.ok && r.peek() && is_op(*r.peek(), ':')) {
            r.error(r.col(), "tamrel runs only the short jump (EB), not a far jump");
            return;
        }
        done();
        return;
    case w_mov:
    case w_xchg: moves(r, st, t.x == w_xchg, mcol); return;
    case w_db:
    case w_dw:
        st.f = t.x == w_db ? f_db : f_dw;
        st.col = r.col();
        if (!r.peek()) {
            diag(r.s, r.line, r.col(), false, "no data after " + lower(t.s));
            return;
        }
        while (r.ok) {
            const tok* v = r.peek();
            if (v && v->k == k_str && (r.p + 1 >= r.e || is_op(r.s.toks[static_cast<unsigned>(r.p + 1)], ','))) {
                st.args.push_back({false, r.p, -1});  // a string: e = -1
                ++r.p;
            } else {
                st.args.push_back(r.value());
            }
            if (!r.ok || !r.peek()) break;
            if (!is_op(*r.peek(), ',')) {
                r.error(r.col(), "a comma is missing before `" + shown(r.peek()->s) + "'");
                break;
            }
            ++r.p;
            if (!r.peek()) r.error(r.col(), "a value is missing after the comma");
        }
        return;
    default: break;
    }
    r.error(mcol, "`" + shown(t.s) + "' cannot stand here");
}

// A directive (org, cpu, bits, section), with or without [ ].
void directive(reader& r, stmt& st, bool bracket) {
    const tok& t = *r.peek();
    ++r.p;
    auto word = [&](const char* want, const char* msg) {
        const tok* a = r.peek();
        if (!a || lower(a->s) != want) {
            r.error(a ? a->col : r.col(), msg);
            return;
        }
        ++r.p;
    };
    switch (t.x) {
    case w_org:
        st.f = f_org;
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
            r.error(a ? a->col : r.col(), "a COM image has one section: write section .text");
            return;
        }
        ++r.p;
        break;
    }
    default: break;
    }
    if (bracket && r.ok) {
        if (!r.peek() || !is_op(*r.peek(), ']')) {
            r.error(r.col(), "a `]' is missing");
            return;
        }
        ++r.p;
    }
    if (r.ok && r.peek()) r.error(r.col(), "cannot read `" + shown(r.peek()->s) + "' here");
}

bool is_directive(const tok& t) {
    return t.k == k_key && (t.x == w_org || t.x == w_cpu || t.x == w_bits || t.x == w_section || t.x == w_segment || t.x == w_use16);
}

void read_line(state& s, int line, int b, int e, std::string_view& scope) {
    reader r{s, line, b, e};
    stmt st;
    st.line = line;
    const tok* t = r.peek();
    if (!t) return;
    if (is_op(*t, '[') && r.p + 1 < e && is_directive(s.toks[static_cast<unsigned>(r.p + 1)])) {
        ++r.p;
        directive(r, st, true);
        if (r.ok && st.f != f_none) s.st.push_back(std::move(st));
        return;
    }
    // a label
    if (t->k == k_id) {
        const bool colon = r.p + 1 < e && is_op(s.toks[static_cast<unsigned>(r.p + 1)], ':');
        const tok* n = r.p + 1 < e ? &s.toks[static_cast<unsigned>(r.p + 1)] : nullptr;
        if (!colon && n && n->k != k_key) {
            r.error(t->col, "unknown instruction `" + shown(t->s) + "': " + runs);
            return;
        }
        if (t->s.size() > 1 && t->s[0] == '_' && t->s[1] == '_') {
            r.error(t->col, "names beginning with __ are NASM's own: `" + shown(t->s) + "' cannot be a label");
            return;
        }
        if (t->s.size() > 1 && t->s[0] == '.' && t->s[1] == '.') {
            r.error(t->col, "labels beginning with .. are NASM's special symbols, which tamrel-asm does not take");
            return;
        }
        const bool local = t->s[0] == '.';
        const std::string name(full_name(s, t->s, scope));
        const tok* after = r.p + (colon ? 2 : 1) < e ? &s.toks[static_cast<unsigned>(r.p + (colon ? 2 : 1))] : nullptr;
        if (!local && !(after && after->k == k_key && after->x == w_equ)) scope = t->s;  // equ keeps the scope
        const int i = symbol(s, name);
        sym& y = s.syms[static_cast<unsigned>(i)];
        if (y.line) {
            char at[48];
            std::snprintf(at, sizeof at, " (first defined on line %d)", y.line);
            r.error(t->col, "duplicate label `" + shown(name) + "'" + at);
            return;
        }
        y.line = line;
        st.label = i;
        st.col = st.lcol = t->col;
        r.p += colon ? 2 : 1;
        if (!r.peek()) {
            if (!colon) {
                // NASM takes a word alone for an instruction when it knows one (pause, cpuid, ...)
                r.error(t->col, "a label alone on a line needs a colon: `" + shown(t->s) + ":' (or is it a mistyped instruction?)");
                y.line = 0;
                return;
            }
            s.st.push_back(std::move(st));
            return;
        }
        if (r.peek()->k == k_key && r.peek()->x == w_equ) {
            ++r.p;
            y.equ = true;
            st.f = f_equ;
            if (!r.peek()) {
                r.error(r.col(), "equ needs a value");
                return;
            }
            st.col = r.col();
            st.args.push_back(r.value());
            if (r.ok && r.peek()) r.error(r.col(), "cannot read `" + shown(r.peek()->s) + "' here");
            if (r.ok) s.st.push_back(std::move(st));
            else y.line = 0;
            return;
        }
    }
    t = r.peek();
    if (t->k == k_key && t->x == w_times) {
        ++r.p;
        if (!r.peek()) {
            r.error(r.col(), "times needs a count and an instruction");
            return;
        }
        const term c = r.value();
        st.tb = c.b;
        st.te = c.e;
        t = r.peek();
        if (r.ok && !t) r.error(r.col(), "times needs an instruction after its count");
        if (r.ok && t->k == k_key && t->x == w_times) r.error(t->col, "times cannot repeat times");
        if (!r.ok) {
            if (st.label >= 0) s.st.push_back(std::move(st));  // keep the label, not the bytes
            return;
        }
    }
    if (t->k == k_key && t->x <= w_dw) {
        statement(r, st);
    } else if (is_directive(*t) && st.tb < 0) {
        directive(r, st, false);
    } else if (t->k == k_key && t->x == w_equ) {
        r.error(t->col, "equ needs a label before it");
    } else if (t->k == k_key && t->x == w_other) {
        r.error(t->col, "`" + shown(t->s) + "' is not an instruction that tamrel runs: " + runs);
    } else if (t->k == k_id) {
        r.error(t->col, "unknown instruction `" + shown(t->s) + "': " + runs);
    } else {
        r.error(t->col, "cannot read `" + shown(t->s) + "' here");
    }
    if (!r.ok) {
        st.f = f_none;
        st.tb = -1;
    }
    if (r.ok || st.label >= 0) s.st.push_back(std::move(st));
}

// ---- the passes ----

// Checks v against a field of bits (signed or unsigned); reports at col.
bool fits(state& s, const stmt& st, int col, const val& v, int bits, const char* what) {
    const std::int64_t lo = -(std::int64_t{1} << (bits - 1)), hi = (std::int64_t{1} << bits) - 1;
    if (v.n >= lo && v.n <= hi) return true;
    if (s.emit && !s.err) {
        char m[160];
        std::snprintf(m, sizeof m, "%s %lld does not fit in %s (%lld to %lld)", what, static_cast<long long>(v.n),
                      bits == 8 ? "a byte" : "a word", static_cast<long long>(lo), static_cast<long long>(hi));
        diag(s, st.line, col, true, m);
    }
    s.err = true;
    return false;
}

void put(state& s, const stmt& st, std::uint8_t b) {
    if (s.emit && !s.over) {
        if (s.out->bytes.size() >= image_max) {
            s.over = true;
            diag(s, st.line, 1, true, "the image passes 65,535 bytes, the most a COM file holds");
            return;
        }
        s.out->bytes.push_back(b);
        s.out->map.push_back(static_cast<std::uint32_t>(st.line));
    }
}

// Reports a failure of evaluating an operand, once.
bool check(state& s, const stmt& st, const val& v, int col, std::span<const term> ts) {
    if (s.bad) {
        if (s.emit && !s.err) diag(s, st.line, s.bad_col ? s.bad_col : col, true, s.bad_msg);
        s.err = true;
        return false;
    }
    if (!v.known) {
        if (s.emit && !s.err) {
            // name the first symbol that is still undefined
            std::string name;
            for (const term& t : ts)
                for (int i = t.b; i < t.e && name.empty(); ++i)
                    if (s.toks[static_cast<unsigned>(i)].k == k_id && s.syms[static_cast<unsigned>(s.toks[static_cast<unsigned>(i)].v)].pass == 0) {
                        name = s.syms[static_cast<unsigned>(s.toks[static_cast<unsigned>(i)].v)].name;
                        col = s.toks[static_cast<unsigned>(i)].col;
                    }
            diag(s, st.line, col, true, "unknown symbol `" + shown(name) + "'");
        }
        s.err = true;
        return false;
    }
    return true;
}

val operand_val(state& s, std::span<const term> ts) {
    s.bad = false;
    return eval(s, ts);
}

// The size of the displacement of a memory operand: 0, 1 or 2 bytes.
int disp_size(state& s, const stmt& st, std::int64_t& d) {
    const opnd& m = st.m;
    d = 0;
    if (m.rm == -1) {
        const val v = operand_val(s, m.disp);
        if (check(s, st, v, m.col, m.disp) && fits(s, st, m.col, v, 16, "the address")) d = v.n;
        return 2;
    }
    if (m.disp.empty()) {
        if (m.hint) return m.hint;
        return m.rm == 6 ? 1 : 0;  // [bp] has only the form with a 0 byte
    }
    const val v = operand_val(s, m.disp);
    if (s.bad) {
        check(s, st, v, m.col, m.disp);
        return 2;
    }
    if (v.known && !fits(s, st, m.col, v, 16, "the displacement")) return 2;
    d = v.n;
    const std::uint64_t u = static_cast<std::uint64_t>(v.n) & 0xFFFF;
    if (m.hint == 1) {
        if (v.rel && s.emit && !s.err) diag(s, st.line, m.col, true, "a label's address needs a word: write [word ...]");
        if (v.rel) s.err = true;
        if (v.known && !(u < 0x80 || u >= 0xFF80) && s.emit && !s.err) {
            diag(s, st.line, m.col, true, "the displacement does not fit in a byte (-128 to 127)");
            s.err = true;
        }
        return 1;
    }
    if (!v.known) {
        if (s.emit) check(s, st, v, m.col, m.disp);
        return 2;
    }
    if (m.hint == 2 || v.rel || s.widest) return 2;
    if (v.risky && s.emit && !s.err) {
        diag(s, st.line, m.col, true,
             "NASM may never settle the size of this displacement: it takes an equ defined further on, whose value takes "
             "labels further on; define the equ before this line, or write [word ...] or [byte ...]");
        s.err = true;
    }
    if (u == 0 && m.rm != 6) return 0;
    return u < 0x80 || u >= 0xFF80 ? 1 : 2;
}

// The warning for a memory form, which tamrel runs differently from an 8086.
void warn_memory(state& s, const stmt& st, int size) {
    if (!s.emit) return;
    char m[240];
    std::snprintf(m, sizeof m,
                  "tamrel runs this memory form of %02X as two bytes that change nothing%s",
                  st.op[0], size ? ": the displacement bytes after them run as the next instruction" : "");
    diag(s, st.line, st.m.col, false, m);
}

// Notes that symbol i of statement st got a new value in this pass.
void move(state& s, const stmt& st, int i) {
    if (!s.moved) {
        s.moved_line = st.line;
        s.moved_col = st.f == f_equ ? st.col : st.lcol;
        s.moved_sym = i;
    }
    s.moved = true;
}

// Lays out (and in the last pass writes) one statement, once.
void one(state& s, stmt& st) {
    switch (st.f) {
    case f_fixed:
        for (int i = 0; i < st.n; ++i) put(s, st, st.op[static_cast<unsigned>(i)]);
        s.pc += st.n;
        break;
    case f_imm8:
    case f_imm16: {
        const bool w = st.f == f_imm16;
        const val v = operand_val(s, st.args);
        std::int64_t n = 0;
        if (s.emit && check(s, st, v, st.col, st.args)) {
            if (st.op[0] != 0xCD) {
                if (fits(s, st, st.col, v, w ? 16 : 8, "the value")) n = v.n;
            } else if (v.n >= 0 && v.n <= 255) {
                n = v.n;
            } else {
                diag(s, st.line, st.col, true, "the interrupt number " + std::to_string(v.n) + " does not fit in a byte (0 to 255)");
                s.err = true;
            }
        }
        for (int i = 0; i < st.n; ++i) put(s, st, st.op[static_cast<unsigned>(i)]);
        put(s, st, static_cast<std::uint8_t>(n));
        if (w) put(s, st, static_cast<std::uint8_t>(n >> 8));
        s.pc += st.n + (w ? 2 : 1);
        break;
    }
    case f_mem: {
        std::int64_t d = 0;
        const int size = disp_size(s, st, d);
        int mod = size == 0 ? 0 : size == 1 ? 0x40 : 0x80;
        int rm = st.m.rm;
        if (rm == -1) {
            mod = 0;
            rm = 6;
        }
        if (!s.err) warn_memory(s, st, size);
        put(s, st, st.op[0]);
        put(s, st, static_cast<std::uint8_t>(mod | st.op[1] | rm));
        if (size >= 1) put(s, st, static_cast<std::uint8_t>(d));
        if (size == 2) put(s, st, static_cast<std::uint8_t>(d >> 8));
        s.pc += 2 + size;
        break;
    }
    case f_jmp: {
        const val v = operand_val(s, st.args);
        std::int64_t dist = 0;
        if (!s.bad && v.known) {
            dist = static_cast<std::int64_t>(static_cast<std::uint64_t>(v.n) - static_cast<std::uint64_t>(s.org + s.pc + 2));
            if (s.widest && st.near && (dist < -128 || dist > 127)) st.far_worst = true;
        }
        if (s.emit && check(s, st, v, st.col, st.args)) {
            if (dist < -128 || dist > 127) {
                diag(s, st.line, st.col, true,
                     "the target is " + std::to_string(dist) + " bytes from the next instruction: a short jump reaches -128 to 127, and tamrel runs only the short jump");
                s.err = true;
                dist = 0;
            } else if (st.near && v.rel == 0) {
                diag(s, st.line, st.col, true,
                     "write jmp short here: NASM writes a jmp to a number, not a label, as a near jump (E9), which tamrel does not run");
                s.err = true;
            } else if (st.near && st.far_worst) {
                diag(s, st.line, st.col, true,
                     "write jmp short here: while NASM sizes the code this target can be out of short reach, and NASM then makes a near jump (E9), which tamrel does not run");
                s.err = true;
            }
        }
        put(s, st, 0xEB);
        put(s, st, static_cast<std::uint8_t>(dist));
        s.pc += 2;
        break;
    }
    case f_db:
    case f_dw: {
        const bool w = st.f == f_dw;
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
            const std::span<const term> one_term(&t, 1);
            const val v = operand_val(s, one_term);
            std::int64_t n = 0;
            if (s.emit && check(s, st, v, s.toks[static_cast<unsigned>(t.b)].col, one_term) &&
                fits(s, st, s.toks[static_cast<unsigned>(t.b)].col, v, w ? 16 : 8, "the value"))
                n = v.n;
            put(s, st, static_cast<std::uint8_t>(n));
            if (w) put(s, st, static_cast<std::uint8_t>(n >> 8));
            s.pc += w ? 2 : 1;
        }
        break;
    }
    default: break;
    }
}

void pass(state& s) {
    s.pc = 0;
    s.over = false;
    for (stmt& st : s.st) {
        s.err = false;
        s.here = s.org + s.pc;
        if (st.label >= 0 && st.f != f_equ) {
            sym& y = s.syms[static_cast<unsigned>(st.label)];
            if (y.pass == 0 || y.v != s.here) move(s, st, st.label);
            y.v = s.here;
            y.rel = 1;
            y.pass = s.pass;
        }
        if (st.f == f_equ) {
            const val v = operand_val(s, st.args);
            sym& y = s.syms[static_cast<unsigned>(st.label)];
            if (s.bad || (!v.known && (s.pass > 1 || s.widest))) {
                if (s.emit) check(s, st, v, st.col, st.args);
                continue;
            }
            if (!v.known) {  // as NASM: in the first pass, 0 for the lines after it
                if (y.pass == 0) move(s, st, st.label);
                y.v = 0;
                y.rel = 0;
                y.pass = s.pass;
                y.fwd = true;
                continue;
            }
            if (y.pass == 0 || y.v != v.n || y.rel != v.rel) move(s, st, st.label);
            y.v = v.n;
            y.rel = v.rel;
            y.pass = s.pass;
            y.fwd = v.fwd;
            if (v.rel != 0 && v.rel != 1 && s.emit) diag(s, st.line, st.col, true, "a value that counts a label's address twice");
            continue;
        }
        if (st.f == f_org) {
            const val v = operand_val(s, st.args);
            if (s.emit) {
                if (!check(s, st, v, st.col, st.args)) continue;
                if (v.fwd) diag(s, st.line, st.col, true, "org cannot use a symbol defined further on");
                else if (v.rel) diag(s, st.line, st.col, true, "org needs a number, not a label's address");
                else if (v.n < 0 || v.n > 0xFFFF) diag(s, st.line, st.col, true, "org " + std::to_string(v.n) + " is not an offset (0 to 0FFFFh)");
                else if (s.org_line && s.org_line != st.line) diag(s, st.line, st.col, true, "a second org: the first is on line " + std::to_string(s.org_line));
            }
            if (!s.bad && v.known && !v.rel && !s.org_line && v.n >= 0 && v.n <= 0xFFFF) {
                s.org = v.n;
                s.org_line = st.line;
                if (!s.emit && st.last >= 0 && st.last != v.n) st.shifts = true;
                st.last = v.n;
                if (s.emit && st.shifts) diag(s, st.line, st.col, true, "org changes with the sizes of the code before it: write a number");
            }
            continue;
        }
        std::int64_t count = 1;
        if (st.tb >= 0) {
            const term times{false, st.tb, st.te};
            const val v = operand_val(s, std::span<const term>(&times, 1));
            if (s.bad || !v.known || v.fwd || v.rel || v.n < 0 || v.n > image_max + 1) {
                if (s.emit) {
                    const int col = s.toks[static_cast<unsigned>(st.tb)].col;
                    if (s.bad) diag(s, st.line, s.bad_col, true, s.bad_msg);
                    else if (!v.known || v.fwd) diag(s, st.line, col, true, "the count of times cannot use a symbol defined further on");
                    else if (v.rel) diag(s, st.line, col, true, "the count of times is a label's address: write a difference such as $-$$");
                    else if (v.n < 0) diag(s, st.line, col, true, "the count of times is negative: " + std::to_string(v.n));
                    else diag(s, st.line, col, true, "the count of times " + std::to_string(v.n) + " makes more than 65,535 bytes");
                }
                continue;
            }
            count = v.n;
            if (!s.emit && st.last >= 0 && st.last != count) st.shifts = true;
            st.last = count;
            if (s.emit && st.shifts) {
                diag(s, st.line, s.toks[static_cast<unsigned>(st.tb)].col, true,
                     "the count of times changes with the sizes of the code before it, which NASM settles in passes of its own: "
                     "write a count that does not");
                continue;
            }
        }
        for (std::int64_t i = 0; i < count && !s.over && s.pc <= image_max; ++i) {
            const std::int64_t pc = s.pc;
            one(s, st);
            if ((s.err && s.emit) || s.pc == pc) break;  // a repeat of nothing is nothing
        }
        if (s.pc > image_max && s.emit && !s.over) {
            s.over = true;
            diag(s, st.line, 1, true, "the image passes 65,535 bytes, the most a COM file holds");
        }
    }
}

// Passes until no symbol moves; gives false when they do not settle.
bool settle(state& s) {
    for (s.pass = 1; s.pass <= max_passes; ++s.pass) {
        s.org_line = 0;
        s.moved = false;
        pass(s);
        if (!s.moved) return true;
    }
    return false;
}

// Reads every line of text once: its tokens, with each symbol resolved to
// its index under the scope of the line, then its statement.
void read_all(state& s, std::string_view text) {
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
        // NASM ends a line at a NUL or a lone CR too: neither is taken
        const std::size_t odd = ln.find_first_of(std::string_view("\0\r", 2));
        if (odd != std::string_view::npos) {
            diag(s, line, static_cast<int>(odd) + 1, true,
                 ln[odd] ? "a carriage return inside a line: NASM starts a new line there" : "a NUL byte: NASM ends the line there");
            continue;
        }
        const std::size_t last = ln.find_last_not_of(" \t\r");
        if (last != std::string_view::npos && ln[last] == '\\') {
            diag(s, line, static_cast<int>(last) + 1, true, "a line ending in \\ goes on in the next line in NASM: tamrel-asm does not join lines");
            continue;
        }
        const int b = static_cast<int>(s.toks.size());
        if (!lex(s, ln, line)) {
            s.toks.resize(static_cast<std::size_t>(b));
            continue;
        }
        const int e = static_cast<int>(s.toks.size());
        for (int i = b; i < e; ++i) classify(s.toks[static_cast<unsigned>(i)]);
        // symbols in the line's values, under the scope of the line
        std::string_view sc = scope;
        if (b == e) continue;  // a blank line or a comment
        const tok& f = s.toks[static_cast<unsigned>(b)];
        const int after = b + 1 < e && is_op(s.toks[static_cast<unsigned>(b + 1)], ':') ? b + 2 : b + 1;
        const bool equ = after < e && s.toks[static_cast<unsigned>(after)].k == k_key && s.toks[static_cast<unsigned>(after)].x == w_equ;
        if (f.k == k_id && f.s[0] != '.' && !equ) sc = f.s;
        for (int i = b + 1; i < e; ++i) {
            tok& t = s.toks[static_cast<unsigned>(i)];
            if (t.k == k_id) t.v = static_cast<std::uint64_t>(symbol(s, full_name(s, t.s, sc)));
        }
        if (f.k == k_id) s.toks[static_cast<unsigned>(b)].v = static_cast<std::uint64_t>(symbol(s, full_name(s, f.s, scope)));
        read_line(s, line, b, e, scope);
    }
}

}  // namespace

bool asm_out::ok() const {
    for (const asm_diag& d : diags)
        if (d.error) return false;
    return true;
}

asm_out assemble(std::string_view text) {
    asm_out out;
    state s;
    s.out = &out;
    read_all(s, text);
    // a layout with every variable displacement at two bytes tells which
    // jumps written without short NASM could make near
    for (const stmt& st : s.st) {
        if (st.f == f_jmp && st.near) s.any_near = true;
        if (st.f == f_mem && st.m.rm != -1 && !st.m.disp.empty() && !st.m.hint) s.any_var = true;
    }
    if (s.any_near && s.any_var) {
        s.widest = true;
        const std::vector<sym> fresh = s.syms;
        settle(s);
        for (stmt& st : s.st) st.far_worst = false;
        s.pass = max_passes + 1;
        pass(s);  // the jumps' reach in the settled widest layout
        s.syms = fresh;
        s.widest = false;
        s.org = 0;
        for (stmt& st : s.st) {
            st.last = -1;
            st.shifts = false;
        }
    }
    bool settled = settle(s);
    ++s.pass;
    s.emit = true;
    s.org_line = 0;
    s.moved = false;
    const std::int64_t org = s.org;
    pass(s);
    if (s.moved) settled = false;  // never bytes of a layout that has not settled
    if (!settled)
        diag(s, s.moved_line ? s.moved_line : 1, s.moved_col ? s.moved_col : 1, true,
             "the sizes of the code do not settle: `" + (s.moved_sym >= 0 ? shown(s.syms[static_cast<unsigned>(s.moved_sym)].name) : std::string("?")) +
                 "' moves from pass to pass, as a value depends on its own size");
    if (s.org_line == 0) diag(s, 1, 1, false, "no org 100h: addresses start at 0, while tamrel loads a COM program at 100h");
    else if (org != 0x100) {
        for (const stmt& st : s.st)
            if (st.line == s.org_line) diag(s, st.line, st.args[0].b >= 0 ? s.toks[static_cast<unsigned>(st.args[0].b)].col : 1, false,
                                           "org is not 100h: tamrel loads a COM program at 100h");
    }
    std::stable_sort(out.diags.begin(), out.diags.end(), [](const asm_diag& a, const asm_diag& b) {
        return a.line != b.line ? a.line < b.line : a.col < b.col;
    });
    if (!out.ok()) {
        out.bytes.clear();
        out.map.clear();
    }
    return out;
}

// ---- an image as a source ----

namespace {

// Whether NASM writes the text disasm gives for the instruction at pos back
// as the bytes tamrel takes for it; where it does not, they are written
// with db. A memory form with a displacement is not: tamrel takes two
// bytes and runs the displacement as the next instruction, which the
// listing shows as its own line.
bool writes_back(int pos, const insn& in, std::size_t size) {
    if (!in.known || in.more || static_cast<std::size_t>(pos + in.len) > size) return false;
    const int op = fetch(pos), m = fetch(pos + 1);
    switch (op) {
    case 0x8B: return (m & 0xC7) == 6 && m != 6;                          // only mov r16,[addr] is 8B
    case 0x87: return m < 0xC0 || ((m & 7) != AX && (m >> 3 & 7) != AX);  // else NASM writes 90+r
    default: return true;
    }
}

void db_line(std::string& src, const std::uint8_t* b, int n, const char* note) {
    src += "        db ";
    char x[8];
    for (int i = 0; i < n; ++i) {
        std::snprintf(x, sizeof x, i ? ",0x%x" : "0x%x", b[i]);
        src += x;
    }
    if (note) {
        src += "  ; ";
        src += note;
    }
    src += '\n';
}

}  // namespace

std::string asm_source(const std::uint8_t* image, std::size_t size) {
    if (size > image_max) size = image_max;
    static std::array<std::uint8_t, 0x10000> saved;  // the machine's image, put back after
    saved = filebuf;
    filebuf.fill(0);
    std::copy(image, image + size, filebuf.begin());
    std::string src = "        cpu 8086\n        bits 16\n        org 100h\n";
    const int n = static_cast<int>(size);
    for (int pos = 0; pos < n;) {
        const insn in = disasm(pos);
        const std::uint8_t* at = &filebuf[static_cast<unsigned>(pos)];
        if (writes_back(pos, in, size)) {
            src += "        ";
            src += in.text;
            src += '\n';
        } else if (in.known && pos + in.len <= n) {
            db_line(src, at, in.len, in.text);
        } else {
            db_line(src, at, 1, nullptr);
            pos += 1;
            continue;
        }
        pos += in.len;
    }
    filebuf = saved;
    return src;
}
