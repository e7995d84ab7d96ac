// The assembler against NASM: the sources that asm_source writes for random
// images, and a few thousand random sources of every form
// the assembler takes (random spacing and case, labels and local labels
// referred to forwards and backwards, equ, times, $ and $$, every number
// form and operator) are assembled by both; whatever tamrel-asm accepts,
// NASM must assemble to the same bytes, and whatever tamrel-asm refuses
// that NASM takes must be refused for a cause doc/behaviour.md lists; the
// refusals are counted by cause. Skipped where nasm is not installed.
// The examples are held to their .com files by both: NASM in
// nasm_check.cmake, tamrel-asm in asm_test.
#include "asm/asm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files.h"

// GCC 12 warns wrongly about "literal" + std::string once inlined (its bug
// 105651); the generator is made of such sums.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

namespace {

namespace fs = std::filesystem;

// A random source.
struct gen {
    // The one source of choices. The order in which the operands of a string sum draw from it is
    // left to the compiler, so a seed gives its source again in the same build, but perhaps not in
    // another.
    std::mt19937 r;
    std::string src;
    // Filled before the first line is written, as g0 and g0.l1; a full name can be used from any
    // scope.
    std::vector<std::string> labels;  // every label the source defines, full names
    std::vector<std::string> locals;  // the local labels of the current scope, short
    std::vector<std::string> consts;  // equ names
    // A subset of consts that grows as the equ lines are written.
    std::vector<std::string> early;   // equ names defined already
    bool in_equ = false;              // writing an equ's value: no forward constant, no cycle

    explicit gen(unsigned seed) : r(seed) {}
    // From 0 to n - 1. n must not be 0, so callers that pick from a list check first that it is
    // not empty.
    int pick(int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); }
    bool one_in(int n) { return pick(n) == 0; }

    // Half the words stay as they are (how 0 and 2), a quarter go to capitals, and a quarter have
    // each letter decided by a coin. Labels and constants do not pass through here, since NASM
    // tells their case apart.
    std::string cased(std::string w) {
        const int how = pick(4);
        for (char& c : w) {
            if (how == 1 || (how == 3 && one_in(2))) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return w;
    }
    // May be empty, so it goes only where the tokens part without a space, as around a comma; gap
    // gives at least one blank and stands between words.
    std::string sp() {
        static const char* const s[] = {"", " ", "  ", "\t"};
        return s[pick(4)];
    }
    std::string gap() { return one_in(3) ? "\t" : std::string(1 + pick(3), ' '); }

    // A number in one of NASM's forms.
    std::string number(unsigned v) {
        char b[80];
        switch (pick(18)) {
        case 12: std::snprintf(b, sizeof b, "0h%x", v); break;
        case 13: {
            std::string bin;
            for (unsigned x = v; x || bin.empty(); x >>= 1) bin.insert(bin.begin(), static_cast<char>('0' + (x & 1)));
            return (one_in(2) ? "0y" : "0y_") + bin;
        }
        case 14: std::snprintf(b, sizeof b, one_in(2) ? "0q%o" : "0q_%o", v); break;
        case 15: std::snprintf(b, sizeof b, one_in(2) ? "0t%u" : "%ut", v); break;
        case 16: std::snprintf(b, sizeof b, one_in(2) ? "0x_%x" : "0t_%u", v); break;
        case 0: std::snprintf(b, sizeof b, "0x%x", v); break;
        case 1: std::snprintf(b, sizeof b, "0%xh", v); break;
        case 2: std::snprintf(b, sizeof b, "$0%x", v); break;
        case 3: {
            std::string bin;
            for (unsigned x = v; x || bin.empty(); x >>= 1) bin.insert(bin.begin(), static_cast<char>('0' + (x & 1)));
            return (one_in(2) ? "0b" + bin : bin + (one_in(2) ? "b" : "y"));
        }
        case 4: std::snprintf(b, sizeof b, one_in(2) ? "%oq" : "%oo", v); break;
        case 5: std::snprintf(b, sizeof b, "0o%o", v); break;
        case 6: std::snprintf(b, sizeof b, "%ud", v); break;
        case 7: std::snprintf(b, sizeof b, "0d%u", v); break;
        case 8: std::snprintf(b, sizeof b, "0X%X", v); break;
        case 9: std::snprintf(b, sizeof b, "0%XH", v); break;
        default: std::snprintf(b, sizeof b, "%u", v); break;
        }
        std::string s = b;
        if (one_in(10) && s.size() > 2) s.insert(s.size() - 1, "_");
        return s;
    }

    // An absolute expression, mostly small; a small one fits in a byte.
    bool small = false;
    std::string byte_expr() {
        small = true;
        std::string e = expr();
        small = false;
        return e;
    }
    std::string expr(int depth = 0) {
        if (small && depth > 1) depth = 4;
        if (depth > 3 || one_in(2)) {
            switch (pick(small ? 8 : 11)) {
            case 0: return "'" + std::string(1, static_cast<char>('A' + pick(26))) + "'";
            case 8: return one_in(2) ? "'" + std::string(1, static_cast<char>('a' + pick(26))) + "b'" : "\"1z\"";
            case 9:  // past 64 bits, and back
                return one_in(2) ? "(0xFFFFFFFFFFFFFFFF+" + number(static_cast<unsigned>(pick(3))) + ")"
                                 : "(1<<" + number(static_cast<unsigned>(60 + pick(10))) + ")";
            case 10: return "(" + label_ref() + sp() + "-" + sp() + label_ref() + ")";
            case 1:
                if (!early.empty()) return early[static_cast<unsigned>(pick(static_cast<int>(early.size())))];
                [[fallthrough]];
            case 2:
                if (!consts.empty() && !in_equ)
                    return consts[static_cast<unsigned>(pick(static_cast<int>(consts.size())))];
                [[fallthrough]];
            default: return number(static_cast<unsigned>(pick(small ? 60 : one_in(4) ? 300 : 40)));
            }
        }
        static const char* const ops[] = {"+", "-", "+", "-", "&", "|", "^", "*", "/", "%", "//", "%%", "<<", ">>"};
        const std::string o = ops[pick(small ? 7 : 14)];
        std::string b = o == "<<" || o == ">>" ? number(static_cast<unsigned>(one_in(8) ? 62 + pick(8) : pick(4)))
                                               : expr(depth + 1);
        if (o == "*") b = number(static_cast<unsigned>(pick(5)));
        if (o == "/" || o == "%" || o == "//" || o == "%%")
            b = one_in(5) && !labels.empty() ? "(" + label_ref() + "-" + label_ref() + (one_in(2) ? "+1)" : ")")
                                             : number(static_cast<unsigned>(1 + pick(9)));
        const std::string a = expr(depth + 1);
        const std::string s = o[0] == '%' ? " " : sp();  // NASM's preprocessor wants a space after %
        std::string e = a + s + o + (o[0] == '%' ? " " : s) + b;
        switch (pick(8)) {
        case 0: return "(" + e + ")";
        case 1: return "-(" + e + ")";
        case 2: return "(~(" + e + ")&" + number(0xFF) + ")";
        default: return e;
        }
    }

    std::string label_ref() {
        if (labels.empty()) return "$";
        if (!locals.empty() && one_in(3)) return locals[static_cast<unsigned>(pick(static_cast<int>(locals.size())))];
        const std::string& l = labels[static_cast<unsigned>(pick(static_cast<int>(labels.size())))];
        return one_in(10) && l.find('.') == std::string::npos ? "$" + l : l;  // $name is the name
    }

    // A word value: an expression, a label, a difference of labels, $.
    std::string word() {
        switch (pick(6)) {
        case 0: return label_ref();
        case 1: return label_ref() + sp() + "-" + sp() + label_ref();
        case 2: return label_ref() + sp() + "+" + sp() + number(static_cast<unsigned>(pick(10)));
        case 3: return one_in(2) ? "$" : "$-$$";
        default: return expr();
        }
    }

    std::string reg16(bool abcd = false) {
        // In the order of the x86 register numbers; abcd keeps to the first four.
        static const char* const r16[] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
        return cased(r16[pick(abcd ? 4 : 8)]);
    }
    std::string reg8() {
        static const char* const r8[] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
        return cased(r8[pick(8)]);
    }

    std::string memory() {
        static const char* const bases[] = {"bx",    "bp",    "si",    "di",    "bx+si",
                                            "si+bx", "bx+di", "bp+si", "bp+di", "di+bp"};
        std::string m = "[";
        const int hint = one_in(6) ? 1 + pick(2) : 0;
        if (hint) m += cased(hint == 1 ? "byte " : "word ");
        std::string b = cased(bases[pick(10)]);
        std::string d;
        switch (hint == 1 ? 1 : pick(6)) {
        case 0: break;
        case 1: d = number(static_cast<unsigned>(pick(hint == 1 ? 128 : 300))); break;
        case 2: d = label_ref(); break;
        case 3: d = label_ref() + "-" + label_ref(); break;
        case 4: d = consts.empty() ? "7" : consts[static_cast<unsigned>(pick(static_cast<int>(consts.size())))]; break;
        default: d = expr(); break;
        }
        if (d.empty())
            m += b;
        else if (one_in(3))
            m += "(" + d + ")" + sp() + "+" + sp() + b;
        else
            m += b + sp() + (one_in(4) ? "-" : "+") + sp() + "(" + d + ")";
        return m + "]";
    }
    std::string direct() {
        std::string m = "[";
        m += one_in(2) ? word() : expr();
        m += ']';
        return m;
    }

    std::string comma() { return sp() + "," + sp(); }

    std::string insn() {
        const std::string mov = cased("mov") + gap(), xchg = cased("xchg") + gap();
        switch (pick(21)) {
        case 0: return cased("nop");
        case 1: {
            static const char* const o[] = {"cx", "dx", "bx", "ax"};
            const std::string x = cased(o[pick(4)]);
            return one_in(2) ? xchg + cased("ax") + comma() + x : xchg + x + comma() + cased("ax");
        }
        case 2: {
            static const char* const o[] = {"cx", "dx", "bx", "sp", "bp", "si", "di"};
            return xchg + cased(o[pick(7)]) + comma() + cased(o[pick(7)]);
        }
        case 3: return one_in(2) ? xchg + reg16() + comma() + memory() : xchg + memory() + comma() + reg16();
        case 4: return mov + reg8() + comma() + (one_in(6) ? cased("byte ") : "") + byte_expr();
        case 5: return mov + reg16(true) + comma() + (one_in(6) ? cased("word ") : "") + word();
        case 6: return mov + cased("ax") + comma() + direct();
        case 7: {
            static const char* const o[] = {"cx", "dx", "bx", "sp", "bp", "si", "di"};
            return mov + cased(o[pick(7)]) + comma() + direct();
        }
        case 8: return mov + reg16() + comma() + reg16();
        case 9: return mov + reg8() + comma() + reg8();
        case 10: return mov + (one_in(5) ? cased("word ") : "") + memory() + comma() + reg16();
        case 11: return mov + memory() + comma() + reg8();
        case 12: {
            static const char* const o[] = {"cx", "dx", "bx", "sp", "bp", "si", "di"};
            return mov + direct() + comma() + cased(o[pick(7)]);
        }
        case 13: return cased("int") + gap() + number(static_cast<unsigned>(pick(256)));
        case 14: return cased("int3");
        case 15:
        case 16: {
            std::string t = one_in(5)
                                ? "$" + std::string(one_in(2) ? "+" : "-") + number(static_cast<unsigned>(pick(20)))
                                : label_ref();
            return cased("jmp") + gap() + (one_in(3) ? "" : cased("short") + gap()) + t;
        }
        case 17: {
            std::string d = cased("db") + gap();
            const int n = 1 + pick(4);
            for (int i = 0; i < n; ++i) {
                if (i) d += comma();
                if (one_in(3)) {
                    const char q = one_in(2) ? '\'' : '"';
                    d += q;
                    d += std::string(q == '"' ? "it's;" : "a \"b\";").substr(0, static_cast<unsigned>(pick(6)));
                    d += q;
                } else if (one_in(12)) {  // a sign before a character, which NASM reads as a word
                    d += std::string(one_in(2) ? "-" : "+") + sp() + "'" + static_cast<char>('0' + pick(10)) + "'";
                } else {
                    d += byte_expr();
                }
            }
            return d;
        }
        case 18: {
            std::string d = cased("dw") + gap();
            const int n = 1 + pick(3);
            for (int i = 0; i < n; ++i) {
                if (i) d += comma();
                d += one_in(5) ? "'ab'" : word();
            }
            return d;
        }
        case 19:
            if (one_in(2))
                return cased("times") + gap() + "(($-$$)" + sp() + "&" + sp() + number(3) + ")" + gap() + cased("nop");
            [[fallthrough]];
        default:
            return cased("times") + gap() + number(static_cast<unsigned>(pick(4))) + gap() +
                   (one_in(2) ? cased("nop") : cased("db") + " " + byte_expr());
        }
    }

    std::string program() {
        src.clear();
        labels.clear();
        locals.clear();
        consts.clear();
        early.clear();
        // the labels are named before the lines, so that a line can refer forward
        const int nglobal = 1 + pick(4);
        std::vector<std::vector<std::string>> local_names(static_cast<unsigned>(nglobal));
        static const char* const stems[] = {"g", "g", "g", "g@", "g#", "g~", "g$", "g?", "?g", "_g"};
        std::vector<std::string> globals;
        for (int g = 0; g < nglobal; ++g) {
            globals.push_back(stems[pick(10)] + std::to_string(g));
            labels.push_back(globals.back());
            for (int l = pick(3); l > 0; --l) {
                local_names[static_cast<unsigned>(g)].push_back(".l" + std::to_string(l));
                labels.push_back(globals.back() + ".l" + std::to_string(l));
            }
        }
        const int nconst = pick(3);
        for (int c = 0; c < nconst; ++c) consts.push_back("n" + std::to_string(c));
        if (one_in(6)) src += cased("cpu") + " 8086\n";
        if (one_in(6)) src += one_in(2) ? cased("bits") + " 16\n" : "[" + cased("bits") + " 16]\n";
        if (!one_in(8)) {
            const std::string org = cased("org") + gap() + (one_in(8) ? number(0x200) : number(0x100));
            src += one_in(6) ? "[" + org + "]\n" : sp() + org + "\n";
        }
        if (one_in(6)) src += (one_in(2) ? cased("section") : cased("segment")) + " .text\n";
        if (one_in(10)) src += one_in(2) ? cased("use16") + "\n" : "[" + cased("cpu") + " 8086]\n";
        int defined_const = 0;
        for (int g = 0; g < nglobal; ++g) {
            locals = local_names[static_cast<unsigned>(g)];
            const int n = 1 + pick(8);
            std::vector<std::string> pending = locals;
            // a global label, with a colon or without, alone or before a line
            std::string name = globals[static_cast<unsigned>(g)];
            if (one_in(3))
                src += name + ":" + sp() + "\n";
            else if (one_in(2))
                src += name + ":" + gap() + insn() + "\n";
            else
                src += name + gap() + insn() + "\n";
            for (int i = 0; i < n; ++i) {
                std::string line;
                if (!pending.empty() && one_in(2)) {
                    line += pending.back() + (one_in(4) ? "" : ":") + gap();
                    pending.pop_back();
                }
                if (defined_const < nconst && one_in(4)) {
                    const std::string c = consts[static_cast<unsigned>(defined_const++)];
                    if (!line.empty()) src += line + cased("nop") + "\n";
                    in_equ = true;
                    const std::string v = one_in(5)   ? label_ref() + "-" + label_ref()
                                          : one_in(8) ? label_ref() + "+" + number(static_cast<unsigned>(pick(3)))
                                                      : byte_expr();
                    in_equ = false;
                    early.push_back(c);
                    src += c + (one_in(2) ? ":" : "") + gap() + cased("equ") + gap() + v + "\n";
                    continue;
                }
                if (one_in(12)) {
                    line += "; a comment, ";
                    line += insn();
                } else {
                    line += insn();
                    if (one_in(5)) line += gap() + "; " + expr();
                }
                src += sp() + line + (one_in(20) ? "\r" : "") + "\n";
                if (one_in(15)) src += "\n";
            }
            for (const std::string& l : pending) src += l + ":\n";
        }
        while (defined_const < nconst)
            src += consts[static_cast<unsigned>(defined_const++)] + " " + cased("equ") + " " +
                   number(static_cast<unsigned>(pick(100))) + "\n";
        if (one_in(8))  // padded to a size
            src += cased("times") + " " + number(static_cast<unsigned>(pick(200))) + "-($-$$) " + cased("db") + " 0\n";
        if (one_in(10)) {  // CR LF line ends throughout
            std::string crlf;
            for (char c : src)
                if (c == '\n')
                    crlf += "\r\n";
                else if (c != '\r')
                    crlf += c;
            src = crlf;
        }
        if (one_in(10) && !src.empty())
            src.resize(src.size() - (src.size() > 1 && src[src.size() - 2] == '\r' ? 2 : 1));
        return src;
    }
};

// Each cause for which tamrel-asm refuses a source that NASM takes, as
// doc/behaviour.md lists them: a part of its message, and the cause.
struct cause {
    const char* says;
    const char* why;
};
const cause causes[] = {
    {"tamrel does not run", "a form NASM encodes as an opcode tamrel does not run"},
    {"does not fit in", "a value out of range (NASM warns and cuts it)"},
    {"out of short reach", "a jump out of short reach (NASM makes it near)"},
    {"write jmp short", "jmp without short that NASM could make near"},
    {"a string after a sign that starts", "a sign before a string in data (NASM reads a word)"},
    {"a pass of NASM's reads this divisor as 0", "a divisor that tamrel-asm takes a pass of NASM's to read as 0"},
    {"the count of times cannot use a symbol defined further on", "times counted by symbols further on"},
    {"the count of times is a label's address", "times counted by a label's address"},
    {"can only be added to or subtracted from", "* / << and the like on a label's address"},
    {"cannot be complemented", "~ on a label's address"},
    {"a value can hold one label's address", "a value subtracting a label's address or adding two"},
    {"counts a label's address twice", "an equ adding two labels' addresses"},
    {"memory form", "memory forms tamrel runs as two bytes (a warning)"},
    {"the sizes of the code do not settle", "sizes that NASM settles in passes of its own"},
    {"changes with the sizes of the code before it", "sizes that NASM settles in passes of its own"},
    {"NASM may never settle the size", "a displacement sized through an equ further on"},
    {"NASM sizes this displacement otherwise", "a displacement sized through an equ of labels after it"},
    {"a label alone on a line needs a colon", "a label alone on its line without its colon"},
    {"is MASM's and TASM's", "a word of MASM's alone on its line (NASM takes it for a label)"},
    {"an instruction of processors after the 8086", "an instruction of a later processor"},
    {"a COM program is 16-bit code", "32-bit code (bits 32, use32)"},
    {"an image passes", "an image over 65,535 bytes"},
};

const char* cause_of(const std::string& m) {
    for (const cause& c : causes)
        if (m.find(c.says) != std::string::npos) return c.why;
    return nullptr;
}

struct asm_nasm : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        if (std::system("nasm -v >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "nasm not found: the assembler is not compared with it";
        dir = new_dir("asm-nasm");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        if (!dir.empty() && !std::getenv("TAMREL_KEEP")) fs::remove_all(dir);  // kept for a look
    }
    // Assembles every dir/N.asm with NASM into dir/N.bin (none where NASM fails).
    void nasm_all() {
        const std::string cmd =
            "cd '" + dir.string() +
            "' && ls | grep '\\.asm$' | xargs -P 4 -n 64 sh -c "
            "'for f; do nasm -f bin -o \"${f%.asm}.bin\" \"$f\" 2>/dev/null || rm -f \"${f%.asm}.bin\"; done' sh";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Compares: where ours is ok, NASM gave the same bytes; where ours is
    // not and NASM's is, the first error has a documented cause. Counts by
    // class in counts (same bytes, refused by both, each cause). Every
    // source is compared; the test fails at the end, showing the first few
    // that differ, so that the counts are those of the whole run.
    void compare(const std::vector<std::string>& srcs, const std::vector<asm_out>& outs, int& accepted,
                 std::map<std::string, int>* counts = nullptr) {
        accepted = 0;
        int wrong = 0;
        auto fault = [&](const std::string& what, const std::string& src) {
            if (++wrong <= 3) ADD_FAILURE() << what << ":\n" << src;
            if (counts) ++(*counts)[what];
        };
        for (std::size_t i = 0; i < srcs.size(); ++i) {
            const fs::path bin = dir / (std::to_string(i) + ".bin");
            const bool theirs = fs::exists(bin);
            if (outs[i].ok()) {
                ++accepted;
                if (!theirs)
                    fault("NASM rejects a source that tamrel-asm takes", srcs[i]);
                else if (std::string(outs[i].bytes.begin(), outs[i].bytes.end()) != slurp(bin))
                    fault("other bytes than NASM's", srcs[i]);
                else if (counts)
                    ++(*counts)["same bytes"];
                continue;
            }
            if (!theirs) {
                if (counts) ++(*counts)["refused by both"];
                continue;
            }
            std::string first;
            for (const asm_diag& d : outs[i].diags)
                if (d.error && first.empty()) first = d.message;
            const char* why = cause_of(first);
            if (!why)
                fault("a refusal whose cause is not written down (" + first + ")", srcs[i]);
            else if (counts)
                ++(*counts)[std::string("refused: ") + why];
        }
        EXPECT_EQ(wrong, 0) << "sources that differ from NASM (the first 3 are shown above)";
    }
};

TEST_F(asm_nasm, sources_of_random_images) {
    std::mt19937 rng(5);
    std::vector<std::string> srcs;
    std::vector<asm_out> outs;
    static const std::uint8_t ops[] = {0x90, 0x91, 0xB0, 0xB8, 0xA1, 0x8B, 0x89, 0x88, 0x87, 0xCC, 0xCD, 0xEB};
    for (int i = 0; i < 200; ++i) {
        std::vector<std::uint8_t> img(1 + rng() % (i == 0 ? 65535 : 300));
        for (auto& b : img) b = rng() % 2 ? ops[rng() % sizeof ops] : static_cast<std::uint8_t>(rng());
        srcs.push_back(asm_source(img.data(), img.size()));
        outs.push_back(assemble(srcs.back()));
        ASSERT_TRUE(outs.back().ok());
        write_file(dir / (std::to_string(i) + ".asm"), srcs.back());
    }
    nasm_all();
    int accepted = 0;
    compare(srcs, outs, accepted);
    EXPECT_EQ(accepted, 200);
}

TEST_F(asm_nasm, random_sources) {
    const char* more = std::getenv("TAMREL_ASM_SOURCES");  // a longer run: TAMREL_ASM_SOURCES=100000
    const int n = more ? std::atoi(more) : 3000;
    const unsigned first = more && std::getenv("TAMREL_ASM_SEED")
                               ? static_cast<unsigned>(std::atoi(std::getenv("TAMREL_ASM_SEED")))
                               : 1000;
    std::vector<std::string> srcs;
    std::vector<asm_out> outs;
    for (int i = 0; i < n; ++i) {
        gen g(first + static_cast<unsigned>(i));
        srcs.push_back(g.program());
        outs.push_back(assemble(srcs.back()));
        write_file(dir / (std::to_string(i) + ".asm"), srcs.back());
    }
    nasm_all();
    int accepted = 0;
    std::map<std::string, int> counts;
    compare(srcs, outs, accepted, &counts);
    std::printf("%d of %d random sources taken by tamrel-asm, by class:\n", accepted, n);
    for (const auto& [what, count] : counts) std::printf("%7d %s\n", count, what.c_str());
    EXPECT_GE(accepted, n / 2);  // the rest hold forms tamrel does not run, or values out of range
}

}  // namespace
