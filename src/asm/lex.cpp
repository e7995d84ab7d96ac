// The assembler's lexer: a line into tokens, numbers in NASM's forms, and
// each identifier classed as a register, a keyword or a symbol.
#include <cstdio>
#include <unordered_map>

#include "asm/internal.h"

namespace assembler {

const char* const operators =
    "tamrel-asm takes the operators | ^ & << >> + - * / // % %% ~ and ( ), as NASM's; "
    "not NASM's ! == < ?: && >>>";

std::string lower(std::string_view w) {
    std::string l(w);
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return l;
}

static bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.'; }
static bool ident_char(char c) {
    return ident_start(c) || (c >= '0' && c <= '9') || c == '$' || c == '#' || c == '@' || c == '~' || c == '?';
}

static int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// A number as NASM writes it: 255, 0ffh, 0xff, $0ff, 0b101, 101b, 17q,
// 17o, 0o17, 0d99, 99d, 0t99, 99t; underscores anywhere after the first
// digit.
static bool number(std::string_view w, std::uint64_t& v) {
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
        case 'x':
        case 'X':
        case 'h':
        case 'H': return 16;
        case 'b':
        case 'B':
        case 'y':
        case 'Y': return 2;
        case 'o':
        case 'O':
        case 'q':
        case 'Q': return 8;
        case 'd':
        case 'D':
        case 't':
        case 'T': return 10;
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

// The length of the operator at i of ln (1 or 2), or 0 after an error.
static std::size_t operator_length(state& s, std::string_view ln, std::size_t i, int line) {
    const char c = ln[i];
    const int col = static_cast<int>(i) + 1;
    std::size_t n = 1;
    switch (c) {
    case '$': n = i + 1 < ln.size() && ln[i + 1] == '$' ? 2 : 1; break;
    case '<':
    case '>':
        if (i + 1 >= ln.size() || ln[i + 1] != c) {
            error(s, line, col, std::string("cannot read `") + c + "': " + operators);
            return 0;
        }
        n = 2;
        break;
    case '/': n = i + 1 < ln.size() && ln[i + 1] == '/' ? 2 : 1; break;
    case '%':
        if (i == 0 || (i > 0 && ln.find_first_not_of(" \t", 0) == i)) {
            error(s, line, col, "preprocessor directives (%define, %include, ...) are not supported");
            return 0;
        }
        n = i + 1 < ln.size() && ln[i + 1] == '%' ? 2 : 1;
        if (i + n < ln.size() && ln[i + n] != ' ' && ln[i + n] != '\t') {
            error(s, line, col, "write a space after %: NASM's preprocessor reads %2 or %x as a macro parameter");
            return 0;
        }
        break;
    case '+':
    case '-':
    case '*':
    case '&':
    case '|':
    case '^':
    case '~':
    case '(':
    case ')':
    case '[':
    case ']':
    case ',':
    case ':': break;
    case '?':
        add_fix(error(s, line, col,
                      "`?' (NASM's uninitialised data) is not taken: write 0, the byte NASM gives it in a COM file"),
                line, col, col + 1, "write 0", "0");
        return 0;
    case '@':
        if (i + 1 < ln.size() && ident_start(ln[i + 1])) {
            std::size_t j = i + 1;
            while (j < ln.size() && ident_char(ln[j])) ++j;
            fix_delete_line(s,
                            error(s, line, col,
                                  "`" + shown(ln.substr(i, j - i)) +
                                      "' is MASM's and TASM's, not NASM's: a COM program has one segment, which DS "
                                      "already holds: delete this line (and mov ds, ax)"),
                            line, "delete this line");
            return 0;
        }
        error(s, line, col, "cannot read `@' here");
        return 0;
    case '!':
    case '=': error(s, line, col, std::string("cannot read `") + c + "': " + operators); return 0;
    default: {
        const unsigned char u = static_cast<unsigned char>(c);
        char what[16];
        std::snprintf(what, sizeof what, u < 0x20 || u >= 0x7f ? "byte 0x%02x" : "`%c'", u < 0x20 || u >= 0x7f ? u : c);
        error(s, line, col, std::string("cannot read ") + what + " here");
        return 0;
    }
    }
    return n;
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
                // Closed at the line's end, before its trailing blanks.
                const std::size_t last = ln.find_last_not_of(" \t\r\f\v");
                const int at = static_cast<int>(last) + 2;
                const std::string quote(1, c);
                asm_diag* d = error(s, line, col, "a string that is not closed: end it with " + quote + " on its line");
                add_fix(d, line, at, at, "close with " + quote, quote);
                return false;
            }
            s.toks.push_back({k_str, 0, col, ln.substr(i + 1, q - i - 1), 0});
            i = q + 1;
            continue;
        }
        if (c == '`') {
            error(s, line, col, "backquoted strings are not supported: write '...' or \"...\"");
            return false;
        }
        if ((c >= '0' && c <= '9') || (c == '$' && i + 1 < ln.size() && ln[i + 1] >= '0' && ln[i + 1] <= '9')) {
            std::size_t j = i + 1;
            while (j < ln.size() && (ident_char(ln[j]) && ln[j] != '$')) ++j;
            const std::string_view w = ln.substr(i, j - i);
            std::uint64_t v = 0;
            if (w.find('.') != std::string_view::npos) {
                error(s, line, col, "floating-point numbers are not supported: `" + shown(w) + "'");
                return false;
            }
            if (!number(w, v)) {
                const std::size_t x = w.find_first_of("eE");
                if (c != '$' && x != std::string_view::npos && w.find_first_not_of("0123456789_") == x &&
                    x + 1 < w.size() && w.find_first_not_of("0123456789_", x + 1) == std::string_view::npos) {
                    error(s, line, col,
                          "floating-point numbers are not supported: `" + shown(w) +
                              "' (NASM reads it as one); write the number in full");
                    return false;
                }
                error(s, line, col, "cannot read the number `" + shown(w) + "'");
                return false;
            }
            s.toks.push_back({k_num, 0, col, w, v});
            i = j;
            continue;
        }
        // an identifier; $ before one makes it a symbol whatever its name, as in NASM
        const bool escaped = c == '$' && i + 1 < ln.size() && (ident_start(ln[i + 1]) || ln[i + 1] == '?');
        if (ident_start(c) || escaped || (c == '?' && i + 1 < ln.size() && ident_char(ln[i + 1]))) {
            const std::size_t from = escaped ? i + 1 : i;
            std::size_t j = from + 1;
            while (j < ln.size() && ident_char(ln[j])) ++j;
            s.toks.push_back({k_id, static_cast<std::uint8_t>(escaped), col, ln.substr(from, j - from), 0});
            i = j;
            continue;
        }
        const std::size_t n = operator_length(s, ln, i, line);
        if (n == 0) return false;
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
static bool later_register(std::string_view l) {
    struct family {
        std::string_view prefix;
        int count;
    };
    static constexpr family families[] = {{"k", 8},  {"r", 16},  {"xmm", 32}, {"ymm", 32}, {"zmm", 32}, {"mm", 8},
                                          {"st", 8}, {"cr", 16}, {"dr", 16},  {"tr", 8},   {"bnd", 4},  {"tmm", 8}};
    for (const family& f : families) {
        const std::size_t n = f.prefix.size();
        if (l.size() <= n || l.substr(0, n) != f.prefix) continue;
        std::size_t i = n;
        int v = 0;
        while (i < l.size() && l[i] >= '0' && l[i] <= '9' && i < n + 2) v = v * 10 + (l[i++] - '0');
        if (i == n || (l[n] == '0' && i > n + 1) || v >= f.count) continue;
        if (f.prefix == "r") {  // r8 to r15, and their b, w and d halves
            if (v >= 8 && (i == l.size() || (i + 1 == l.size() && (l[i] == 'b' || l[i] == 'w' || l[i] == 'd'))))
                return true;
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
        for (std::uint8_t r = 0; r < 8; ++r) {
            m.emplace(reg8_names[r], entry{k_reg8, r});
            m.emplace(reg16_names[r], entry{k_reg16, r});
        }
        for (const keyword& k : keywords) m.emplace(k.name, entry{k_key, k.k});
        for (std::string_view w : refused_mnemonics) m.emplace(w, entry{k_key, w_refused});
        for (std::string_view w : refused_words) m.emplace(w, entry{k_key, w_refused});
        for (std::string_view w : later_mnemonics) m.emplace(w, entry{k_key, w_refused});
        return m;
    }();
    if (t.k != k_id || t.x || t.s.size() > 8) return;  // x: written with $ before it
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
        t.x = w_refused;
    }
}

}  // namespace assembler
