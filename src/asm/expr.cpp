// The assembler's expressions: NASM's operators by precedence, values that
// count the section's start, read once for their syntax and evaluated in
// every pass with the symbols' values of then.
#include "asm/internal.h"

namespace assembler {

// Notes the first failure of the expression being read or evaluated: the
// statement tells it as its error (read_value, usable), or drops it in a
// layout pass.
void note_failure(state& s, int col, std::string msg) {
    if (s.bad) return;
    s.bad = true;
    s.bad_col = col;
    s.bad_msg = std::move(msg);
}

// Each ( takes two levels of max_depth, each sign one, the whole two.
static const char nested[] =
    "an expression nested too deeply (at most 31 parentheses, or 62 signs, in one another): split it with equ";
static_assert(max_depth == 64);

// Where token p starts, or just after the last token when p is past them.
static int tok_col(state& s, int p) {
    if (p < s.e) return s.toks[static_cast<unsigned>(p)].col;
    if (s.e == 0) return 1;
    const tok& last = s.toks[static_cast<unsigned>(s.e - 1)];
    return last.col + static_cast<int>(last.s.size());
}

static val primary(state& s) {
    val r;
    if (s.p >= s.e) {
        note_failure(s, tok_col(s, s.p), "a value is missing");
        return r;
    }
    const tok& t = s.toks[static_cast<unsigned>(s.p)];
    ++s.p;
    ++s.terms;
    switch (t.k) {
    case k_num: r.n = r.n1 = static_cast<std::int64_t>(t.v); return r;
    case k_str:
        if (t.s.size() > 8) {
            note_failure(s, t.col, "a character constant holds at most 8 characters");
            return r;
        }
        for (std::size_t i = t.s.size(); i-- > 0;)
            r.n = static_cast<std::int64_t>(static_cast<std::uint64_t>(r.n) << 8 | static_cast<unsigned char>(t.s[i]));
        r.n1 = r.n;
        return r;
    case k_id: {
        if (!s.lookup) return r;
        const sym& y = s.syms[static_cast<unsigned>(t.v)];
        if (y.pass == 0) {    // not yet defined: a label counts as an address in a layout pass, so
            r.known = false;  // that NASM's view reads the rest; in the last, it is unknown
            r.u = 1;
            r.rel = y.equ || s.emit || y.line == 0 ? 0 : 1;
            return r;
        }
        r.u = y.u1;
        r.n1 = y.u1 ? 0 : y.n1;
        if (y.pass < s.pass || y.fwd) r.fwd = true;
        if (y.equ && y.fwd && y.pass < s.pass) r.risky = true;
        if (y.equ && y.fwd && y.u_first && y.pass == s.pass) r.ahead = true;
        r.n = y.v;
        r.rel = y.rel;
        return r;
    }
    case k_reg8:
    case k_reg16: note_failure(s, t.col, "a register cannot be part of a value here: `" + shown(t.s) + "'"); return r;
    case k_key: {
        const std::string l = lower(t.s);
        if (l == "cs" || l == "ds" || l == "es" || l == "ss")
            note_failure(s, t.col, "tamrel has no segment registers: `" + shown(t.s) + "'");
        else if (t.x == w_refused)
            note_failure(s, t.col,
                         "`" + shown(t.s) + "' is NASM's name of a register or keyword: write $" + shown(t.s) +
                             " for a symbol of that name");
        else
            note_failure(s, t.col, "`" + shown(t.s) + "' cannot be part of a value");
        return r;
    }
    case k_op:
        if (t.x == '$') {
            r.n = r.n1 = s.here;
            r.rel = 1;
            return r;
        }
        if (t.x == 'S') {
            r.n = r.n1 = s.org;
            r.rel = 1;
            return r;
        }
        if (t.x == '(') {
            r = expr(s);
            if (s.p < s.e && is_op(s.toks[static_cast<unsigned>(s.p)], ')'))
                ++s.p;
            else
                note_failure(s, tok_col(s, s.p), "a `)' is missing");
            return r;
        }
        break;
    }
    note_failure(s, t.col, "a value is missing before `" + shown(t.s) + "'");
    return r;
}

// x o y as NASM computes it: / and % unsigned, // and %% signed; a
// divisor of 0 gives 0 (the caller tells it).
static std::uint64_t apply(char o, std::uint64_t x, std::uint64_t y) {
    const auto a = static_cast<std::int64_t>(x), b = static_cast<std::int64_t>(y);
    switch (o) {
    case '+': return x + y;
    case '-': return x - y;
    case '*': return x * y;
    case '/': return y ? x / y : 0;
    case '%': return y ? x % y : 0;
    case 'd':
    case 'm':  // d is //, m is %%
        if (y == 0) return 0;
        if (a == INT64_MIN && b == -1) return o == 'd' ? x : 0;
        return static_cast<std::uint64_t>(o == 'd' ? a / b : a % b);
    case '<': return x << (y & 63);
    case '>': return x >> (y & 63);
    case '&': return x & y;
    case '|': return x | y;
    case '^': return x ^ y;
    default: return 0;
    }
}

static bool divides(char o) { return o == '/' || o == 'd' || o == '%' || o == 'm'; }

// NASM's view of a o b in a pass: a sum with its unknown keeps the unknown
// alone (so b - a of two symbols not yet defined is 0), any other operator
// on it gives the unknown; a divisor of 0 that is not the unknown is
// NASM's error, in any pass, whatever the dividend.
static void first_view(state& s, val& r, const val& a, const val& b, char o, int col) {
    if (o == '+' || o == '-') {
        r.u = o == '+' ? a.u + b.u : a.u - b.u;
        r.n1 = a.u || b.u ? 0
                          : static_cast<std::int64_t>(
                                apply(o, static_cast<std::uint64_t>(a.n1), static_cast<std::uint64_t>(b.n1)));
        return;
    }
    // (only where symbols defined further on are in it: else the last pass tells it)
    if (divides(o) && b.u == 0 && b.n1 == 0 && (b.fwd || !b.known) && s.nasm && s.lookup && s.cur && !s.cur->div0)
        s.cur->div0 = col ? col : 1;
    if (a.u || b.u) {
        r.u = 1;
        r.n1 = 0;
        return;
    }
    r.n1 = static_cast<std::int64_t>(apply(o, static_cast<std::uint64_t>(a.n1), static_cast<std::uint64_t>(b.n1)));
}

static val combine(state& s, val a, val b, char o, int col) {
    val r;
    r.known = a.known && b.known;
    r.fwd = a.fwd || b.fwd;
    r.risky = a.risky || b.risky;
    r.ahead = a.ahead || b.ahead;
    first_view(s, r, a, b, o, col);
    const auto x = static_cast<std::uint64_t>(a.n), y = static_cast<std::uint64_t>(b.n);
    if (o == '+' || o == '-') {
        r.rel = o == '+' ? a.rel + b.rel : a.rel - b.rel;
        r.n = static_cast<std::int64_t>(apply(o, x, y));
        return r;
    }
    if ((a.rel || b.rel) && s.lookup) {
        note_failure(s, col,
                     "a label's address can only be added to or subtracted from: take a difference of labels first");
        return r;
    }
    if (divides(o) && y == 0) {
        if (r.known && s.lookup) note_failure(s, col, "division by zero");
        return r;
    }
    r.n = static_cast<std::int64_t>(apply(o, x, y));
    return r;
}

// The precedence level of a binary operator, loosest first, or -1.
static int level_of(const tok& t) {
    if (t.k != k_op) return -1;
    switch (t.x) {
    case '|': return 0;
    case '^': return 1;
    case '&': return 2;
    case '<':
    case '>': return 3;
    case '+':
    case '-': return 4;
    case '*':
    case '/':
    case 'd':
    case '%':
    case 'm': return 5;
    default: return -1;
    }
}

static val unary(state& s);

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

static val unary(state& s) {
    if (++s.depth > max_depth) {
        note_failure(s, tok_col(s, s.p), nested);
        --s.depth;
        return {};
    }
    val r;
    if (s.p < s.e &&
        (is_op(s.toks[static_cast<unsigned>(s.p)], '-') || is_op(s.toks[static_cast<unsigned>(s.p)], '+') ||
         is_op(s.toks[static_cast<unsigned>(s.p)], '~'))) {
        const tok& t = s.toks[static_cast<unsigned>(s.p++)];
        ++s.terms;
        r = unary(s);
        if (t.x == '-') {
            r.n = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(r.n));
            r.n1 = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(r.n1));
            r.u = -r.u;
            r.rel = -r.rel;
        } else if (t.x == '~') {
            if (r.rel && s.lookup) note_failure(s, t.col, "a label's address cannot be complemented");
            r.n = ~r.n;
            r.n1 = r.u ? 0 : ~r.n1;
            r.u = r.u ? 1 : 0;
        }
    } else {
        r = primary(s);
    }
    --s.depth;
    return r;
}

val expr(state& s) {
    if (++s.depth > max_depth) {
        note_failure(s, tok_col(s, s.p), nested);
        --s.depth;
        return {};
    }
    val r = binary(s, 0);
    --s.depth;
    return r;
}

// Evaluates the terms of an operand (each an expression, added or
// subtracted) with the symbols' values of now.
val value_of(state& s, std::span<const term> ts) {
    s.bad = false;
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
        note_failure(s, s.toks[static_cast<unsigned>(ts[0].b)].col,
                     "a value can hold one label's address, added: not subtracted, nor two");
    return r;
}

// Reads the extent of a value from p for its syntax, the whole expression
// or (term) one term of a sum, at the level of * and /; moves p past it.
// Its failure is the line's error.
term read_value(state& s, int line, int& p, int e, bool term_only, bool neg) {
    s.p = p;
    s.e = e;
    s.depth = 0;
    s.lookup = false;
    s.bad = false;
    if (!term_only) s.terms = 0;  // the terms of a memory operand count together
    const int at = p < e ? s.toks[static_cast<unsigned>(p)].col : 1;
    if (term_only)
        binary(s, levels - 1);
    else
        expr(s);
    if (!s.bad && s.terms > max_terms)
        note_failure(s, at,
                     "an expression of more than 8,192 terms, which NASM refuses as too long: split it with equ");
    if (s.bad) error(s, line, s.bad_col, s.bad_msg);
    const term t{neg, p, s.p};
    p = s.p;
    return t;
}

}  // namespace assembler
