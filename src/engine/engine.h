// The two engines that run a loaded image from offset 0 until the scan
// reaches the image size (they return), meets an unsupported opcode (they
// write the report and return) or the run ends through end. Both give the
// same output, byte for byte, and leave the same registers.
#pragma once

#include "console/console.h"
#include "machine/dos.h"
#include "machine/x86.h"

// Why scan_until came back.
enum scan_why : int {
    scan_size,  // the scan reached the image size: the run is over
    scan_bad,   // an unsupported opcode at pos: nothing of it has run (or, with
                // the machine's event stop armed and hit, the event at pos has)
    scan_stop,  // the hooks stopped it, before or after an instruction
};

// The scan loop, the one definition of how the image runs: from pos, one
// instruction per pass, each passed by the loop guard and run by parse.
// The hooks see each instruction: before(pos), which may stop the loop
// there (false); guarded(pos) once the guard let it pass; after(pos,
// next), once it has run, with the position of the instruction after it,
// which may stop the loop there (true). pos is left at the next
// instruction. The reference engine (scan), the translating engine's
// plain path (with and without the period search), the trace and the
// fuzz target's check instantiate it with hooks of their own; hooks that
// do nothing cost nothing.
struct scan_hooks {
    bool before(int) { return true; }
    void guarded(int) {}
    bool after(int, int) { return false; }
};

template <class Hooks>
inline scan_why scan_until(int& pos, int size, Hooks& h) {
    for (;;) {
        if (pos == size) return scan_size;
        if (!h.before(pos)) return scan_stop;
        guard(pos);
        h.guarded(pos);
        const int at = pos;
        const int step = parse(pos);
        if (step == 0) return scan_bad;
        pos += step;
        if (h.after(at, pos)) return scan_stop;
    }
}

// Whether the instruction at at, just run, read a key: INT 21h with a read
// function. Asked after it has run, from AH: every function leaves AH as
// it was, but a read that gives a key, which clears it, and 00h, which
// never comes back.
inline bool read_key_at(int at) {
    const int ah = reg[AX] >> 8;
    return (ah == 0 || dos_reads_key(ah)) && calls_dos(at);
}

// The reference: one instruction at a time, as the scan loop defines it.
void scan(int size);

// The translating engine's modes: the default, and two for diagnosis
// that give the same bytes: blocks and periods without key hops, and key
// hops always (never the timed plain path).
enum xlat_mode : int { mode_default, mode_blocks, mode_hops };

// The default: each path from one event to the next translated once into
// a map of the register bytes, and output that repeats written in bulk.
void translate(int size, int mode = mode_default);

// The illegal-instruction report for the opcode at scan position pos.
void illegal(int pos);
