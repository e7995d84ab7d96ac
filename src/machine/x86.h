// The 8086 interpreter: the instruction dispatcher parse, the register-form
// moves and exchanges, the loop guard, and the software interrupts.
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "machine/ops.h"

// Endless-loop guard. A scan that comes back to a position with no INT 21h
// call and no trace line since it was last there can never do anything
// again: the image is constant and every jump is unconditional. seen[]
// holds the epoch of the last visit of each position, in its low 16 bits
// (half the table of a full epoch, which is static and so counts in the
// address space from the start); new_epoch() starts a new epoch, so no
// table is cleared per INT 21h, only once in 65,535. A scan position runs
// from -126 to 0xFFFF + 129 (one step from inside the buffer); seen is
// indexed with a bias that covers both margins.
constexpr int seen_bias = 256;
extern std::array<std::uint16_t, 0x10000 + 2 * seen_bias> seen;
extern std::uint32_t epoch;  // its low 16 bits are never 0, the mark of no visit

void new_epoch();
[[noreturn]] void endless(int pos);

// Called once per instruction, before it executes.
inline void guard(int pos) {
    std::uint16_t& s = seen[static_cast<unsigned>(pos + seen_bias)];
    const auto e = static_cast<std::uint16_t>(epoch);
    if (s == e) endless(pos);
    s = e;
}

// Whether the instruction at pos is an INT 21h call: two compares, as
// the opcode of INT imm8 is known when this compiles.
inline bool calls_dos(int pos) { return fetch(pos) == int_op && fetch(pos + 1) == dos_vector; }

// Whether the instruction at pos starts a new epoch of the loop guard once
// it has run: an INT 21h call or a load that prints a line.
inline bool restarts_guard(int pos) {
    return opcodes[static_cast<unsigned>(fetch(pos))].event == event_line || calls_dos(pos);
}

// A stop at events, for the translating engine's plain runs (armed: off
// for every other engine, and it costs the scan loop nothing per
// instruction): each event (INT 21h, A1, 8B), once it has run, counts, and
// the one that stops makes parse give 0, as for an unsupported opcode,
// with hit set. It stops after the reads-th INT 21h key read that can
// still give a key (live), or after an event once budget events have run
// since the last such read.
struct event_stop {
    bool armed = false;
    bool hit = false;
    bool live = false;
    long reads = 0, passed = 0;   // the live key reads to pass, and passed
    long budget = 0, events = 0;  // the events to allow, and run, since the last
};
extern event_stop stopper;
// The event just run stops the scan (read: it was INT 21h with a read function).
bool stop_here(bool read);

// Clears reg, filebuf and the loop guard, as at process start.
void x86_reset();

// The software interrupts (3, 20h and 21h act): gives the instruction's length.
int interrupt(int vec);
// The two loads whose operand is their value, which also print a line:
// A1 (MOV AX, [addr16]) and 8B (MOV r16, [addr16]). Give their length.
int mov_ax_p(int pos);
int mov_x_p(int pos);
// The first line of the illegal-instruction report.
void unknown();

// The register pair that a ModRM byte of 87, 88 or 89 names. Only the
// register forms (mod 11, C0..FF) act: dst from rm, src from reg. Every
// memory form is {0, 0}, a move of a register into itself, which changes
// nothing, exactly like the same-register values on the diagonal.
struct regpair {
    std::uint8_t dst, src;
};

constexpr std::array<regpair, 256> make_modrm() {
    std::array<regpair, 256> t{};
    for (unsigned m = 0xC0; m <= 0xFF; ++m)
        t[m] = {static_cast<std::uint8_t>(m & 7), static_cast<std::uint8_t>(m >> 3 & 7)};
    return t;
}

inline constexpr std::array<regpair, 256> modrm = make_modrm();

static_assert(modrm[0xD8].dst == AX && modrm[0xD8].src == BX);  // 89 D8: AX := BX
static_assert(modrm[0xC1].dst == CX && modrm[0xC1].src == AX);  // 89 C1: CX := AX
static_assert(modrm[0xC4].dst == AH && modrm[0xC4].src == AL);  // 88 C4: AH := AL
static_assert(modrm[0xFE].dst == DH && modrm[0xFE].src == BH);  // 88 FE: DH := BH
static_assert(modrm[0xC0].dst == modrm[0xC0].src);              // no change
static_assert(modrm[0x07].dst == modrm[0x07].src);              // memory form: no change
static_assert(modrm[0xBF].dst == modrm[0xBF].src);              // memory form: no change

inline void movxx(int m) {  // MOV r/m16, r16
    const regpair p = modrm[static_cast<unsigned>(m) & 0xFF];
    reg[p.dst] = reg[p.src];
}

inline void xchgx(int m) {  // XCHG r16, r/m16
    const regpair p = modrm[static_cast<unsigned>(m) & 0xFF];
    xchg(reg[p.src], reg[p.dst]);
}

inline void movlh(int m) {  // MOV r/m8, r8
    const regpair p = modrm[static_cast<unsigned>(m) & 0xFF];
    setb(p.dst, getb(p.src));
}

// Runs the instruction at scan position pos: gives its length, or 0 for
// an unsupported opcode (then nothing has run) or for an event that the
// armed event stop stops at (then it has run). Inline, so that each
// engine's loop has the dispatch in place; what reaches the console is
// called. It follows the opcode table (ops.h) case for case;
// Parse_EveryOpcode_StepsAsTheTable in tests/ops_test.cpp holds it to it.
inline int parse(int pos) {
    const int op = fetch(pos);
    switch (op) {
    case 0x87: xchgx(fetch(pos + 1)); return 2;  // XCHG r16, r/m16
    case 0x88: movlh(fetch(pos + 1)); return 2;  // MOV r/m8, r8
    case 0x89: movxx(fetch(pos + 1)); return 2;  // MOV r/m16, r16
    case 0x8B: return mov_x_p(pos);              // MOV r16, [addr16] — r16 := operand
    case 0x90: return 1;                         // NOP
    case 0x91:                                   // XCHG AX, CX
    case 0x92:                                   // XCHG AX, DX
    case 0x93:                                   // XCHG AX, BX
        xchg(reg[AX], reg[static_cast<unsigned>(op & 7)]);
        return 1;
    case 0xA1: return mov_ax_p(pos);  // MOV AX, [addr16] — AX := operand
    case 0xB0:                        // MOV AL, imm8
    case 0xB1:                        // MOV CL, imm8
    case 0xB2:                        // MOV DL, imm8
    case 0xB3:                        // MOV BL, imm8
    case 0xB4:                        // MOV AH, imm8
    case 0xB5:                        // MOV CH, imm8
    case 0xB6:                        // MOV DH, imm8
    case 0xB7:                        // MOV BH, imm8
        setb(op & 7, fetch(pos + 1));
        return 2;
    case 0xB8:  // MOV AX, imm16
    case 0xB9:  // MOV CX, imm16
    case 0xBA:  // MOV DX, imm16
    case 0xBB:  // MOV BX, imm16
        reg[static_cast<unsigned>(op & 7)] = address(pos + 1);
        return 3;
    case 0xCC: return interrupt(0x03);            // INT 3 — breakpoint, never returns
    case 0xCD: return interrupt(fetch(pos + 1));  // INT imm8
    case 0xEB: {                                  // JMP short rel8
        const int step = 2 + static_cast<std::int8_t>(fetch(pos + 1));
        if (step == 0) endless(pos);  // EB FE jumps to itself for ever
        return step;
    }
    default: return 0;  // unsupported
    }
}
