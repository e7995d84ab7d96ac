// What the assembler's stages share: the tokens, the statements a line is
// read into, the symbols, the values of expressions and the state of one
// assembly. Only src/asm/ includes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "asm/asm.h"
#include "asm/words.h"

namespace assembler {

constexpr std::uint32_t image_max = 65535;  // the largest COM file tamrel loads
constexpr int max_passes = 24;
constexpr int max_depth = 64;    // nesting of an expression
constexpr int max_terms = 8192;  // NASM's limit on an expression: each value, unary operator and ( counts

extern const char* const runs;       // the instructions tamrel runs, for a message
extern const char* const operators;  // the operators tamrel-asm reads, for a message

enum kind : std::uint8_t { k_id, k_num, k_str, k_op, k_reg8, k_reg16, k_key };

struct tok {
    kind k;
    std::uint8_t x;  // the register code, key, for k_op the operator's first char; k_id: 1 when written $name
    int col;         // 1-based
    std::string_view s;
    std::uint64_t v;  // a number's value; a symbol's index
};

inline bool is_op(const tok& t, char o) { return t.k == k_op && t.x == o; }
inline bool is_key(const tok& t, key w) { return t.k == k_key && t.x == w; }

// One part of a value, added or subtracted: the tokens b to e.
struct term {
    bool neg;
    int b, e;  // e = -1: the string token b of a db or dw
};

enum opk : std::uint8_t { o_r8, o_r16, o_mem, o_imm };

struct opnd {
    opk k;
    int col;
    int reg;                 // o_r8, o_r16: the register code; o_mem, o_imm: the size said before it (1, 2, else 0)
    int rm;                  // o_mem: the rm field, or -1 for a direct address
    int hint;                // o_mem: 1 [byte ...], 2 [word ...], else 0
    std::vector<term> disp;  // o_mem: the displacement; o_imm: one term
};

// How a statement makes its bytes (encode.cpp writes them).
enum encoding : std::uint8_t {
    e_none,   // nothing (a label alone, a directive)
    e_op,     // the opcode alone
    e_regs,   // the opcode and a ModRM byte of two registers
    e_imm8,   // the opcode and a byte
    e_imm16,  // the opcode and a word
    e_load,   // the opcode, a ModRM byte of a direct address, and the address
    e_mem,    // the opcode, a ModRM byte and a displacement of 0 to 2 bytes
    e_int,    // CD and the interrupt number
    e_jmp,    // EB and the distance
    e_db,     // bytes and strings
    e_dw,     // words and strings
    e_equ,    // a symbol := a value
    e_org,    // the origin
};

struct stmt {
    int line;
    int mcol = 0;  // where its mnemonic starts
    encoding enc = e_none;
    std::uint8_t op = 0;     // the opcode
    std::uint8_t reg = 0;    // e_regs, e_load, e_mem: the ModRM byte's reg field
    std::uint8_t rm = 0;     // e_regs: the ModRM byte's rm field
    bool near = false;       // e_jmp: written without short
    bool far_worst = false;  // e_jmp: out of reach in the widest layout
    int label = -1;          // the symbol this line defines
    int lcol = 1;            // where its name starts
    int tb = -1, te = -1;    // the times count, when the line has one
    int col = 1;             // where the operand that needs a value starts
    std::vector<term> args;  // e_imm8/16, e_load, e_int, e_jmp, e_equ, e_org: one; e_db/e_dw: each item
    opnd m{};                // e_mem: the memory operand
    std::int64_t last = -1;  // the times count or origin of the pass before; e_equ: $ at its line
    bool shifts = false;     // it changed from one pass to the next
    int div0 = 0;            // where a pass of NASM's divides by 0 in it (its column)
    bool divides = false;    // a value of it divides: NASM's view of it is kept in every pass
};

struct sym {
    std::string name;
    std::int64_t v = 0;
    int rel = 0;          // a label's address counts the section's start once
    int pass = 0;         // the pass that last defined it; 0: never
    int line = 0;         // where it is defined, 0 for nowhere
    bool failed = false;  // a line that would have defined it has an error
    int failed_line = 0;  // that line
    bool u1 = false;      // unknown in NASM's pass: its value holds the unknown
    std::int64_t n1 = 0;  // else its value there
    bool equ = false;
    bool fwd = false;      // an equ whose value used a symbol defined further on
    bool u_first = false;  // an equ whose value NASM's first pass cannot work out
};

// A value: a number, and how many times the section's start is in it. A
// label's address has rel 1; a difference of two labels has rel 0.
struct val {
    std::int64_t n = 0;
    int rel = 0;
    bool known = true;   // no symbol in it is still undefined
    bool fwd = false;    // a symbol in it is defined further on
    bool risky = false;  // it takes an equ defined further on whose value takes
                         // labels further on: NASM may never settle its size
    bool ahead = false;  // it takes an equ defined before it whose value takes
                         // a label after the equ that no other cancels: NASM's
                         // passes may size it otherwise
    // as a pass of NASM's sees it: how many times its unknown is in it
    // (a symbol not yet defined; a sum with it keeps that alone), else n1
    std::int64_t u = 0, n1 = 0;
};

struct state {
    std::string_view text;  // the source
    // where its lines that hold a statement (not blank, no comment alone)
    // start, by number, for the fixes' text
    std::vector<std::pair<int, std::uint32_t>> lines;
    std::vector<tok> toks;
    std::vector<stmt> st;
    std::vector<sym> syms;
    struct hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, int, hash, std::equal_to<>> index;
    std::string name;        // a local label's full name, built here
    std::int64_t least = 0;  // the fewest bytes the statements read so far make
    asm_out* out;
    int pass = 0;
    bool tell = true;     // diagnostics are told: while reading, and in the last pass
    bool emit = false;    // the last pass: bytes and diagnostics
    bool widest = false;  // every variable displacement at two bytes
    bool dry = false;     // a statement under times 0: its values are told, its bytes not written
    bool nasm = false;    // a layout pass, which also keeps NASM's view of the values
    stmt* cur = nullptr;  // the statement being laid out
    std::int64_t org = 0;
    int org_line = 0;
    std::int64_t pc = 0;                                // the offset in the image
    std::int64_t here = 0;                              // $: the address of the line
    bool over = false;                                  // the image has passed its limit
    int suggested = 0;                                  // unknown symbols given a near one
    int has_org = -1;                                   // a line of the source is org; -1: not yet looked
    bool moved = false;                                 // a symbol got a value, or another one, in this pass
    int moved_line = 0, moved_col = 0, moved_sym = -1;  // the first one
    bool err = false;  // the line (while reading) or statement (in a pass) has an error
    // the expression being read or evaluated: tokens p to e, and its first
    // failure, told later as the statement's error
    int p = 0, e = 0, depth = 0;
    int terms = 0;        // of the value being read, as NASM counts them against max_terms
    bool lookup = false;  // evaluate symbols (else only read the syntax)
    bool bad = false;
    int bad_col = 0;
    std::string bad_msg;
};

// diag.cpp: the one way to make a diagnostic.
asm_diag* report(state& s, int line, int col, bool error, std::string msg);
asm_diag* error(state& s, int line, int col, std::string msg);
asm_diag* warning(state& s, int line, int col, std::string msg);
bool usable(state& s, const stmt& st, const val& v, int col, std::span<const term> ts);
bool fits(state& s, const stmt& st, int col, const val& v, int bits, const char* what);
std::string shown(std::string_view w);
std::string hex(int v);

// teach.cpp: what a diagnostic teaches, and its fixes
std::string_view line_text(const state& s, int line);
int stmt_end(const state& s, int line);
void add_fix(asm_diag* d, int line, int col, int end, std::string name, std::string text);
void fix_delete_line(const state& s, asm_diag* d, int line, std::string name);
void unknown_symbol(state& s, int line, const tok& t);
std::string without(std::string_view mnemonic);
bool later_insn(std::string_view lowered);
bool masm_line(state& s, int line, int b, int e);
void refused_insn(state& s, int line, const tok& t);
void unknown_insn(state& s, int line, const tok& t);
void decimal_int(state& s, int line, const tok& t);
void label_load(state& s, const stmt& st, const char* reg, const char* trace);
void lint(state& s);
void root_first(state& s);

// lex.cpp
std::string lower(std::string_view w);
bool lex(state& s, std::string_view ln, int line);
void classify(tok& t);

// expr.cpp
void note_failure(state& s, int col, std::string msg);
val expr(state& s);
val binary(state& s, int min);
constexpr int levels = 6;  // of the binary operators
term read_value(state& s, int line, int& p, int e, bool term_only, bool neg);
val value_of(state& s, std::span<const term> ts);

// statement.cpp
void read_all(state& s, std::string_view text);

// layout.cpp: the whole assembly, behind assemble's limits
asm_out assemble_all(std::string_view text);

// encode.cpp
void choose(state& s, int line, int mcol, key insn, const opnd* a, const opnd* b, stmt& st);
void encode(state& s, stmt& st);
void put(state& s, const stmt& st, std::uint8_t b);
void over_limit(state& s, const stmt& st);

// source.cpp: bytes as a db line, as a message spells them ("db 87h,
// 0C4h") or as a source line ("db 0x87,0xc4").
enum class spelling { message, source };
void db_text(std::string& out, std::span<const std::uint8_t> bytes, spelling how);

}  // namespace assembler
