// The translating engine's own declarations, shared by its parts: the
// blocks and the plain path (block.cpp), the capture and repeat of a
// period (period.cpp) and the key hops (hop.h and its files). The entry,
// run, and its period search are in run.cpp. Outside the engine only the
// unit tests include it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/x86.h"

namespace xlat {

// What ends a block.
enum : std::uint8_t {
    ev_exec,  // an instruction with an effect beyond the registers: parse runs it
    ev_size,  // the scan reached the image size: the run is over
    ev_loop,  // a position already passed in this block: the endless loop
    ev_bad,   // an unsupported opcode: the illegal-instruction report
};

// Register byte i is byte i % 2 (0 low, 1 high) of word i / 2. A map entry
// below 16 names a byte of the registers at entry; 16 + i names k[i].
struct block {
    std::array<std::uint8_t, 16> map;
    std::array<std::uint8_t, 16> k;
    std::int32_t at;    // the event's position
    std::uint32_t gen;  // the run this block was made in; 0: never made
    std::uint8_t kind;
    bool same;  // the map changes nothing
    bool dos;   // the event is INT 21h
    // The map in words, for apply: the words it changes (nw of them), each
    // kept under its part of keep and set to its part of set (register
    // byte i at bits 8i of the first or second of each), then nmv bytes
    // moved (to, from) into them; with more than four, the map itself.
    // Word by word, as parse writes them: a load of all of reg just after
    // would stall.
    std::uint8_t nmv;
    std::array<std::array<std::uint8_t, 2>, 4> mv;
    std::array<std::uint64_t, 2> keep, set;
    std::uint8_t nw;
    std::array<std::uint8_t, 8> w;
};

// Entries are offset 0 and the positions just after an event at 0..0xFFFF;
// walks reach -126 .. 0xFFFF + 129. One bias covers both; every table by
// position has span places.
constexpr int bias = seen_bias;
constexpr unsigned span = 0x10000 + 2 * bias;
inline unsigned place(int pos) { return static_cast<unsigned>(pos + bias); }

extern std::uint32_t gen;  // this run, from 1: a table entry of another run is stale
extern int image_size;     // the image size: a scan that reaches it ends the run

// A new run: every block of the runs before is stale.
void blocks_forget();
// The block at pos, made now if it is not yet; nullptr when there is no
// memory for its page.
block* get(int pos);
void apply(const block& b);
// Runs from the entry pos to just after its event: by its block, or, the
// first time the entry is reached (or when its block cannot be made), as
// the scan loop runs it, so that nothing is built for code that runs
// once. Gives the next entry, or -1 when the run is over. live: the event
// was a key read that can still give a key, so what follows depends on
// the key, not on the state.
int step(int pos, bool& live);
// Brent's cycle search over the states at entries: the state saved at an
// entry (pos, reg, and the bytes written by then), the entries passed
// since, and the count at which the state there is saved instead.
struct brent {
    int pos;
    std::array<std::uint16_t, 8> reg;
    std::uint64_t out;
    long passed, limit;
    void restart(int at, long lim);
};
// The plain path from the entry pos with each entry after it a step of
// the search (the first entry is not: it is the one saved): to just after
// a key read that can still give a key (live), or to the entry whose state
// is the saved one (found), after search.passed entries since it. Gives
// the position reached (-1: the run is over).
int run_searching(int pos, brent& search, bool& live, bool& found);
// The instructions that run plainly at a time when the blocks or a
// period's capture find no memory, between tries of the engine's own ways.
constexpr long short_budget = 1L << 20;
// The scan loop from the entry pos, with its guard started afresh there:
// to just after a key read that can still give a key (live), or after the
// first event once budget instructions have run. A long stretch from an
// entry to its event (16 instructions or more) that it has run before runs
// by its block. Gives the position reached (-1: the run is over).
int run_plainly(int pos, long budget, bool& live);
// The same through up to reads such key reads, stopping after the last
// (live); reads becomes the number passed.
int run_plainly(int pos, long budget, bool& live, long& reads);
// The same as the scan loop runs it, with no hook per instruction: the
// budget counts events, and no long stretch runs by its block.
int run_bare(int pos, long events, bool& live, long& reads);
// The long stretches the plain path has run by their blocks, in this process.
extern long long_runs;

// The state came back after period blocks that wrote bytes bytes: capture
// the period's output (or, from 1 MiB on, tape its strings in the image)
// and write it for ever (never returns), or give the
// position reached when the period's blocks write as fast as a copy would
// (at least 4 KiB each), or, when there is no memory for the capture, once
// short_budget instructions have run plainly (-1: the run is over). A
// period that writes more than the capture keeps is written from it up to
// where the capture stopped, each time round, and run on from there; this
// too never returns.
int repeat(int pos, long period, std::uint64_t bytes);

// Just after a key read that gave a key: hops from read to read while the
// reads give keys; gives the entry at which the run goes on (-1: over).
int hopping(int pos);
void hops_begin();           // a new run: no table out of line or by key in use
void floor_begin(int mode);  // a new run in mode (engine.h): nothing learnt about what pays
void hops_forget();
std::size_t hops_bytes();  // the memory the hops' tables take

}  // namespace xlat
