// What the key hops' parts share: the registers as two wide words, the hop
// and its table (table.cpp), the recording of a way (record.cpp),
// the floor that times hops against the plain path (floor.cpp), and
// the batch loop that runs them (batch.cpp). Nothing outside them
// includes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/xlat/xlat.h"

namespace xlat {

// The registers as two words of 64 bits: AX, CX, DX, BX in a and SP, BP,
// SI, DI in b, each 16 bits above the one before, so register byte i is
// bits 8i.. of a (i < 8) or of b. Kept in these two words from hop to hop.
struct wide {
    std::uint64_t a, b;
    bool operator==(const wide&) const = default;
};

inline wide widen() {
    auto w = [](unsigned i) { return std::uint64_t{reg[i]} | std::uint64_t{reg[i + 1]} << 16; };
    return {w(0) | w(2) << 32, w(4) | w(6) << 32};
}

inline void narrow(const wide& w) {
    for (unsigned i = 0; i < 4; ++i) {
        reg[i] = static_cast<std::uint16_t>(w.a >> 16 * i);
        reg[i + 4] = static_cast<std::uint16_t>(w.b >> 16 * i);
    }
}

inline wide operator&(const wide& x, const wide& y) { return {x.a & y.a, x.b & y.b}; }
inline std::uint64_t& half(wide& w, unsigned byte) { return byte < 8 ? w.a : w.b; }
inline unsigned byteof(const wide& w, unsigned byte) {
    return static_cast<unsigned>((byte < 8 ? w.a : w.b) >> byte % 8 * 8 & 0xFF);
}
// Adds register byte `byte` to mask (all ones there).
inline void add_byte(wide& mask, unsigned byte) { half(mask, byte) |= std::uint64_t{0xFF} << byte % 8 * 8; }
inline std::uint64_t rotl(std::uint64_t x, unsigned n) { return x << n | x >> (-n & 63); }
// Register byte AH of a, and a with the key c just read in AX.
inline unsigned ah_of(const wide& r) { return static_cast<unsigned>(r.a >> 8 & 0xFF); }
inline wide with_ax(wide r, unsigned ax) {
    r.a = (r.a & ~std::uint64_t{0xFFFF}) | ax;
    return r;
}

// A hop is kept under the register bytes its way depends on: those that
// become a function number (AH) at an INT 21h on the way or at the read,
// or a character or string (DL, DX) that the way writes. Any other byte
// only moves or gives way to a constant, so the registers at the read are
// a map of the registers after the last one: some bytes kept, some set,
// some moved. A filter's hops then depend on the key alone.
// The fields a key needs come first, in the order they are used, so that
// a hop that writes a byte or two is read in its first two cache lines.
struct alignas(64) hop {
    std::uint64_t rtag;  // tag for the batch loop; 0 when the bytes are out of line
    std::uint64_t then;  // tagof(the entry after the next read): the next hop's tag
    wide mask;           // the bytes the way depends on (all-ones bytes)
    wide key;            // their values
    wide keep;           // the registers at the read: these bytes as they were,
    wide set;            // these bytes set,
    // A narrow hop leaves SP..DI as they are and moves at most two bytes,
    // within AX..BX: rotated left by r0 and r1 and kept under m0 and m1.
    std::uint64_t m0, m1;
    // By the key the read gives: the hop that came next last time, looked
    // at first (a guess, checked before use), as its byte offset in hops:
    // one add away, where an index would cost a multiply on every key.
    // 256 of them, in a table of their own: the table by key of the entry
    // after the read, shared by every hop that leads there, while the hops
    // that came next depend on the key alone; else the hop's own (own).
    std::uint32_t* next;
    std::uint64_t tag;  // tagof(the entry after a read), in the run it was made in
    std::uint32_t n;    // bytes written on the way: in out, or in far from far_at on
    std::uint32_t far_at;
    std::uint8_t r0, r1;
    bool narrow;
    std::uint8_t moves;
    bool own;
    char out[66];
    // Every hop's moved bytes: the word (0: a, 1: b) and shift of each,
    // there and where it comes from. Last, as only a hop that is not
    // narrow reads them.
    struct mv {
        std::uint8_t to, toshift, from, fromshift;
    };
    std::array<mv, 16> move;
};
static_assert(sizeof(hop) == 256);

inline bool fits(const hop& h, const wide& r) {
    return (((r.a & h.mask.a) ^ h.key.a) | ((r.b & h.mask.b) ^ h.key.b)) == 0;
}

// The registers at the read from those after the last one, in plain words
// (an array indexed by word would stall a load on every key): a narrow
// hop's in two rotates and masks, any other's byte by moved byte.
inline wide jump(const hop& h, const wide& r) {
    if (h.narrow) return {(r.a & h.keep.a) | h.set.a | (rotl(r.a, h.r0) & h.m0) | (rotl(r.a, h.r1) & h.m1), r.b};
    std::uint64_t a = (r.a & h.keep.a) | h.set.a, b = (r.b & h.keep.b) | h.set.b;
    for (unsigned i = 0; i < h.moves; ++i) {
        const hop::mv m = h.move[i];
        const std::uint64_t v = ((m.from ? r.b : r.a) >> m.fromshift & 0xFF) << m.toshift;
        if (m.to)
            b |= v;
        else
            a |= v;
    }
    return {a, b};
}

// ------------------------------------------------ the table (table.cpp)
// Blocks on a way at most: a way that meets no read by then (it may write
// for ever) is run plainly, and tried again later.
constexpr std::size_t hop_ways = 4096;

// The most hops the table holds (4 MiB).
constexpr std::uint64_t most_hops = 16384;

extern hop* hops;
extern char* far;  // the bytes of hops that write more than out holds

// A hop's tag: the run and the entry, so that one compare checks both. A
// tag is never 0, the tag of a place never used.
inline std::uint64_t tagof(int pos) { return std::uint64_t{gen} << 32 | static_cast<std::uint32_t>(pos); }
inline int entryof(std::uint64_t tag) { return static_cast<int>(static_cast<std::uint32_t>(tag)); }
// A hop by its byte offset in hops, as guesses and tables by key hold it.
inline hop& at_offset(std::uint32_t off) { return *reinterpret_cast<hop*>(reinterpret_cast<char*>(hops) + off); }
inline std::uint32_t offset_of(unsigned j) { return static_cast<std::uint32_t>(j * sizeof(hop)); }
inline hop& guess(const hop& l, unsigned key) { return at_offset(l.next[key]); }
inline bool keyonly(const wide& mask) { return mask.b == 0 && (mask.a & ~std::uint64_t{0xFFFF}) == 0; }

// What each entry keeps of its hops, in this run: the masks they were
// made with (the latest first: a way that depends on more bytes than the
// one before it does not hide the hops made before), the visits to wait
// before a way from here is tried again after one could not be kept (the
// wait doubles each time), and its table by key. Made with the hops.
constexpr unsigned masks = 4;
struct entry_hops {
    std::array<wide, masks> mask;
    std::uint32_t gen;
    std::uint32_t wait;
    std::uint32_t keyed;  // its table by key (from 1), or 0
    std::uint8_t nmask;
    std::uint8_t strikes;
};
entry_hops& entry(int pos);
// The entry's table by key, or nullptr: the offsets of its hops that
// depend on the key alone.
const std::array<std::uint32_t, 256>* by_key_of(int pos);
// The entry's hops depend on the key alone: keeps hop j under key.
void by_key(entry_hops& n, unsigned key, unsigned j);
// Counts the changes to any table by key (a byte map made from one is
// made again after any).
extern std::uint64_t key_stamp;

// Whether the tables can be used: made at the first hop; where there is
// no memory for them, false, and not asked again for a while.
bool hops_ready();
// A way from pos could not be kept: the visits to wait grow.
void give_up(int pos);
// The hop at pos for the registers now, under the entry's masks: its index
// in hops, or ~0u.
unsigned find(int pos, const entry_hops& e, const wide& now);
// The hop for key c at the entry of tag t when the guess of the hop l
// before it is not the batch loop's: the guess itself when its bytes are
// out of line, else the entry's by key, if it fits r. Becomes the guess.
hop* fallback(hop& l, unsigned c, std::uint64_t t, const wide& r);
// Hop j came after l for key c: the guess for next time. One that depends
// on the key alone is its entry's by key (by_key keeps it there); any
// other gives l guesses of its own, when there is memory for them.
void link(hop& l, unsigned c, unsigned j);
// The guesses of a hop about to be made in place of h, whose next read
// is at pos - 2: its own where h had them in this run, else the table by
// key of the entry pos, when it has one.
void aim(hop& h, int pos);
// A place for a new hop of pos under key, the table grown if it pays.
unsigned place_for(int pos, const wide& key);
// Of the ways that depend on the key alone, in this run: the new hops that
// came back (the table held them once and put them out for others), and
// the ways seen.
std::uint64_t hops_back();
std::uint64_t hops_seen();
// Keeps mask first among the entry's masks.
void remember(entry_hops& n, const wide& mask);
// Room for n more bytes out of line: their offset in far, or -1.
long far_room(std::size_t n);

// ------------------------------------------------ recording (record.cpp)
// Runs the way from the state after a read to the next read, as usual,
// and keeps it as a hop when it can. Gives the next read's position (its
// registers in reg), or -1 when the run goes on as usual from the entry
// left in pos (the way is too long, or the run is over: pos < 0); made is
// the hop's index, or ~0u when none was kept.
int record(int& pos, unsigned& made);

// ------------------------------------------------ the floor (floor.cpp)
// The run's first way from a read (a new run is floor_begin, xlat.h).
void floor_start();
// Whether the ways run plainly now (the floor's choice, never in mode_hops).
bool floor_plain();
// A way from a read has run, by hops or plainly: n of them.
void floor_ways(std::uint64_t n);
// The hops have run their share: the floor measures and may switch.
bool floor_due();
void floor_next();
// A way has been recorded as a hop.
void floor_learnt();
// Whether the hop table may grow past its start: hops have won a
// measurement (or always do, in mode_hops), or at least half the ways of
// this sample found their hop; else a full table means ways that do not
// come back often enough to pay for the memory.
bool floor_grow();
// Whether the ways a program takes would fit in n hops, as far as the last
// try can tell: the ways seen, over the part of its ways that were ways
// seen before (hits and hops that came back). True while a try has seen
// too few of those to tell.
bool floor_fits(std::uint64_t n);
// The ways to run plainly before the floor is asked again.
long floor_chunk();
// Runs plainly, as the scan loop, from pos through up to ways key reads
// that can still give a key, to just after the last (live), or to an
// event after a budget of instructions from the last. Gives the position
// reached (-1: the run is over); ways becomes the number of reads passed.
int plain(int pos, bool& live, long& ways);

}  // namespace xlat
