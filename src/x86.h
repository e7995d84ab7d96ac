// The 8086 interpreter: the instruction dispatcher, the software
// interrupts, the register-form moves and exchanges, and the loop guard.
#pragma once

#include <array>
#include <cstdint>

#include "machine.h"

// Endless-loop guard. A scan that comes back to a position with no INT 21h
// call and no trace line since it was last there can never do anything
// again: the image is constant and every jump is unconditional. seen[]
// holds the epoch of the last visit of each position; tick() starts a new
// epoch, so no table is cleared per INT 21h. A scan position runs from -126
// to 0xFFFF + 129 (one step from inside the buffer); seen is indexed with a
// bias that covers both margins.
constexpr int seen_bias = 256;
extern std::array<std::uint32_t, 0x10000 + 2 * seen_bias> seen;
extern std::uint32_t epoch;

void tick();
[[noreturn]] void endless(int pos);

// Called once per instruction, before it executes.
inline void guard(int pos) {
    std::uint32_t& s = seen[static_cast<unsigned>(pos + seen_bias)];
    if (s == epoch) endless(pos);
    s = epoch;
}

// Clears reg, filebuf and the loop guard, as at process start.
void x86_reset();

int parse(int pos);
int interrupt(int vec);
void unknown();
void movxx(int modrm);
void xchgx(int modrm);
void movlh(int modrm);
