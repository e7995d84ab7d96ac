// The assembler's words: the registers, the keywords a line may say, the
// 8086's other mnemonics, NASM's words that tamrel-asm does not take, later
// processors' mnemonics and MASM's words.
// The lexer and the editor's highlighting (web/editor/nasm.js) read them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "machine/ops.h"

namespace assembler {

// The registers by their code, in the 8086's order.
inline constexpr std::array<std::string_view, 8> reg8_names = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
inline constexpr std::array<std::string_view, 8> reg16_names = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};

// Keywords that are no symbol: what a line may say after its label.
// clang-format off
enum key : std::uint8_t {
    // the instructions tamrel runs
    w_nop, w_mov, w_xchg, w_int, w_int3, w_jmp,
    // data and directives
    w_db, w_dw, w_times, w_equ, w_org, w_cpu, w_bits, w_section, w_segment, w_use16,
    // sizes and distances
    w_byte, w_word, w_short, w_near, w_far,
    w_refused,  // an 8086 instruction or NASM's word that tamrel does not take
};
// clang-format on

struct keyword {
    std::string_view name;
    key k;
};

inline constexpr keyword keywords[] = {
    {"nop", w_nop},     {"mov", w_mov},   {"xchg", w_xchg}, {"int", w_int},         {"int3", w_int3},
    {"jmp", w_jmp},     {"db", w_db},     {"dw", w_dw},     {"times", w_times},     {"equ", w_equ},
    {"org", w_org},     {"cpu", w_cpu},   {"bits", w_bits}, {"section", w_section}, {"segment", w_segment},
    {"use16", w_use16}, {"byte", w_byte}, {"word", w_word}, {"short", w_short},     {"near", w_near},
    {"far", w_far},
};

// Each keyword at the place of its key.
static_assert([] {
    for (std::size_t i = 0; i < std::size(keywords); ++i)
        if (keywords[i].k != i) return false;
    return std::size(keywords) == w_refused;
}());

// The instructions tamrel runs: the first keywords, up to jmp.
inline constexpr int runs_count = w_jmp + 1;

// They are the mnemonics of the opcode table, no more and no fewer.
static_assert([] {
    for (int i = 0; i < runs_count; ++i) {
        bool found = false;
        for (const op_row& r : opcodes) found = found || (r.name && keywords[i].name == r.name);
        if (!found) return false;
    }
    for (const op_row& r : opcodes) {
        bool found = !r.name;
        for (int i = 0; i < runs_count; ++i) found = found || keywords[i].name == r.name;
        if (!found) return false;
    }
    return true;
}());

// The 8086's other instructions (and prefixes): an error names them as
// instructions tamrel does not run.
inline constexpr std::string_view refused_mnemonics[] = {
    "aaa",   "aad",   "aam",   "aas",    "adc",    "add",   "and",   "call",  "cbw",   "clc",   "cld",  "cli",  "cmc",
    "cmp",   "cmpsb", "cmpsw", "cwd",    "daa",    "das",   "dec",   "div",   "hlt",   "idiv",  "imul", "in",   "inc",
    "into",  "iret",  "ja",    "jae",    "jb",     "jbe",   "jc",    "jcxz",  "je",    "jg",    "jge",  "jl",   "jle",
    "jna",   "jnae",  "jnb",   "jnbe",   "jnc",    "jne",   "jng",   "jnge",  "jnl",   "jnle",  "jno",  "jnp",  "jns",
    "jnz",   "jo",    "jp",    "jpe",    "jpo",    "js",    "jz",    "lahf",  "lds",   "lea",   "les",  "lock", "lodsb",
    "lodsw", "loop",  "loope", "loopne", "loopnz", "loopz", "movsb", "movsw", "mul",   "neg",   "not",  "or",   "out",
    "pop",   "popf",  "push",  "pushf",  "rcl",    "rcr",   "rep",   "repe",  "repne", "repnz", "repz", "ret",  "retf",
    "retn",  "rol",   "ror",   "sahf",   "sal",    "sar",   "sbb",   "scasb", "scasw", "shl",   "shr",  "stc",  "std",
    "sti",   "stosb", "stosw", "sub",    "test",   "wait",  "xlat",  "xlatb", "xor",
};

// NASM's other words that tamrel-asm does not take (later instructions,
// directives, segment and later registers, size and operator words).
inline constexpr std::string_view refused_words[] = {
    "int1",     "icebp",     "dd",     "dq",      "dt",      "resb",    "resw",   "resd",   "incbin", "align",
    "cs",       "ds",        "es",     "ss",      "eax",     "ecx",     "edx",    "ebx",    "esp",    "ebp",
    "esi",      "edi",       "dword",  "qword",   "strict",  "seg",     "wrt",    "global", "extern", "absolute",
    "struc",    "endstruc",  "istruc", "at",      "iend",    "default", "common", "static", "rax",    "rcx",
    "rdx",      "rbx",       "rsp",    "rbp",     "rsi",     "rdi",     "spl",    "bpl",    "sil",    "dil",
    "fs",       "gs",        "abs",    "rel",     "nosplit", "to",      "tword",  "oword",  "yword",  "zword",
    "alignb",   "sectalign", "bnd",    "nobnd",   "o16",     "o32",     "o64",    "a16",    "a32",    "a64",
    "xacquire", "xrelease",  "float",  "warning",
};

// Instructions and modes of processors after the 8086: unknown
// instructions to tamrel-asm, never labels.
inline constexpr std::string_view later_mnemonics[] = {
    "pusha", "popa",   "pushad", "popad",   "pushfd", "popfd",  "leave",  "enter",  "bound",   "cpuid",   "rdtsc",
    "movzx", "movsx",  "bswap",  "cmpxchg", "xadd",   "bt",     "bts",    "btr",    "btc",     "bsf",     "bsr",
    "shld",  "shrd",   "cdq",    "cwde",    "iretd",  "jecxz",  "lodsd",  "stosd",  "movsd",   "cmpsd",   "scasd",
    "insb",  "insw",   "insd",   "outsb",   "outsw",  "outsd",  "lfs",    "lgs",    "lss",     "syscall", "sysenter",
    "ud2",   "rdrand", "popcnt", "lzcnt",   "tzcnt",  "lfence", "mfence", "sfence", "clflush", "invlpg",  "wbinvd",
    "sete",  "setne",  "cmove",  "cmovne",  "use32",  "use64",
};

// MASM's and TASM's words that tamrel-asm names as such in an error, with
// NASM's way: operators (statement.cpp) and the words of a program's frame
// that begin a line or follow its first word (teach.cpp).
inline constexpr std::string_view masm_operators[] = {"offset", "ptr", "dup", "high", "low", "seg"};
inline constexpr std::string_view masm_frame[] = {
    ".model", ".code", ".data", ".stack", ".const", ".data?", ".exit", ".8086", ".startup",
    ".186",   ".286",  ".386",  "end",    "assume", "proc",   "endp",  "ends",
};

}  // namespace assembler
