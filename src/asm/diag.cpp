// The assembler's diagnostics, made one way: report adds one; error is the
// first error of a line or statement; usable and fits tell what is wrong
// with a value.
#include <cstdio>

#include "asm/internal.h"

namespace assembler {

asm_diag* report(state& s, int line, int col, bool error, std::string msg) {
    s.out->diags.push_back({line, col, error, std::move(msg), {}});
    return &s.out->diags.back();
}

// An error of the line being read, or of the statement being laid out:
// the first is told (while reading, and in the last pass), later ones are
// dropped, and the statement has failed either way.
// The first 1,000 diagnostics carry their fixes: no editor shows more,
// and a source of a million errors stays as small to assemble as before.
static asm_diag* fixable(state& s, asm_diag* d) { return s.out->diags.size() <= 1000 ? d : nullptr; }

// Each gives the diagnostic it told, for its fixes, or nullptr.
asm_diag* error(state& s, int line, int col, std::string msg) {
    asm_diag* d = s.tell && !s.err ? report(s, line, col, true, std::move(msg)) : nullptr;
    s.err = true;
    return d ? fixable(s, d) : nullptr;
}

// A warning once: a statement under times tells it at its first repeat.
asm_diag* warning(state& s, int line, int col, std::string msg) {
    if (!s.tell) return nullptr;
    const std::vector<asm_diag>& d = s.out->diags;
    if (!d.empty() && !d.back().error && d.back().line == line && d.back().col == col && d.back().message == msg)
        return nullptr;
    return fixable(s, report(s, line, col, false, std::move(msg)));
}

// A word of the source for a message, cut to 40 characters.
std::string shown(std::string_view w) { return w.size() <= 40 ? std::string(w) : std::string(w.substr(0, 40)) + "..."; }

// An opcode for a message: "BC".
std::string hex(int v) {
    char x[4];
    std::snprintf(x, sizeof x, "%02X", v);
    return x;
}

// Whether v, the value of the terms ts, can be written: the expression's
// failure, or the first symbol in it that is still undefined, is the
// statement's error.
bool usable(state& s, const stmt& st, const val& v, int col, std::span<const term> ts) {
    if (s.bad) {
        error(s, st.line, s.bad_col ? s.bad_col : col, s.bad_msg);
        return false;
    }
    if (v.known) return true;
    if (s.tell && !s.err) {
        const tok* at = nullptr;
        for (const term& t : ts)
            for (int i = t.b; i < t.e && !at; ++i) {
                const tok& k = s.toks[static_cast<unsigned>(i)];
                if (k.k == k_id && s.syms[static_cast<unsigned>(k.v)].pass == 0) at = &k;
            }
        if (at)
            unknown_symbol(s, st.line, *at);
        else
            error(s, st.line, col, "unknown symbol `'");
    }
    s.err = true;
    return false;
}

// Whether v fits in a field of bits, signed or unsigned; else the
// statement's error, at col.
bool fits(state& s, const stmt& st, int col, const val& v, int bits, const char* what) {
    const std::int64_t lo = -(std::int64_t{1} << (bits - 1)), hi = (std::int64_t{1} << bits) - 1;
    if (v.n >= lo && v.n <= hi) return true;
    char m[160];
    std::snprintf(m, sizeof m, "%s %lld does not fit in %s (%lld to %lld)", what, static_cast<long long>(v.n),
                  bits == 8 ? "a byte" : "a word", static_cast<long long>(lo), static_cast<long long>(hi));
    error(s, st.line, col, m);
    return false;
}

}  // namespace assembler
