// The translating engine's blocks. Four facts make a path between two
// events fixed: the image never changes, no instruction reads or writes
// data memory, every jump is unconditional, and only the INT 21h function
// (AH) and the key codes depend on register values. So the path from an
// entry position to its next event is walked once, without executing it,
// into a block: a map that gives each of the 16 register bytes as a byte
// of the registers at entry or a constant, and the event at its end, which
// runs through parse exactly as the scan loop runs it.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "engine/engine.h"
#include "engine/xlat/xlat.h"
#include "machine/dos.h"

namespace xlat {

std::uint32_t gen;
int image_size;
long long_runs;

namespace {

// By position, pages of 32 pointers to blocks, each page made when a block
// is first made there; the blocks themselves sit densely in chunks of 128,
// in the order they are made (from the heap, without a system call for a
// small program), so memory grows with the blocks a run makes, not with
// how widely they lie apart; the tables that every run uses are bytes.
constexpr unsigned page_bits = 5, page_size = 1u << page_bits;
std::array<block**, (span >> page_bits) + 1> pages;
constexpr unsigned chunk_bits = 7, chunk_size = 1u << chunk_bits;
std::array<block*, (span >> chunk_bits) + 1> chunks;  // room for a block at every position
unsigned used;                                        // blocks handed out of the chunks
// This run's mark: a mark left from a run 255 runs ago is taken for this
// run's, which only has a block made, or run, where it need not be, with
// the same result.
std::uint8_t run_mark() { return static_cast<std::uint8_t>(gen % 255 + 1); }
// The entries reached in this run, marked: an entry's block is made when
// it is reached again.
std::array<std::uint8_t, span> met;
// The entries whose stretch to their event the plain path found long (16
// instructions or more), marked: the plain path runs them by their blocks
// from then on.
std::array<std::uint8_t, span> longs;
constexpr long long_stretch = 16;

// After a page could not be made: the pages asked for before another try.
std::uint32_t page_wait, page_strikes;

int wbyte(int w, int half) { return 2 * w + half; }
int bbyte(int code) { return 2 * (code & 3) + (code >> 2 & 1); }

// A block's map as its walk composes it: register byte i now holds byte
// m[i] of the registers at entry (below 16), or the constant k[i] (16 + i).
struct walk_map {
    std::array<std::uint8_t, 16> m;
    std::array<std::uint8_t, 16> k;
};

walk_map unchanged() {
    walk_map w;
    for (unsigned i = 0; i < 16; ++i) w.m[i] = static_cast<std::uint8_t>(i);
    w.k = {};
    return w;
}

// Byte i := the constant v.
void set_const(walk_map& w, int i, int v) {
    w.m[static_cast<unsigned>(i)] = static_cast<std::uint8_t>(16 + i);
    w.k[static_cast<unsigned>(i)] = static_cast<std::uint8_t>(v);
}

// Byte dst := byte src, as of now.
void copy_byte(walk_map& w, int dst, int src) {
    const std::uint8_t s = w.m[static_cast<unsigned>(src)];
    if (s >= 16)
        set_const(w, dst, w.k[s - 16u]);
    else
        w.m[static_cast<unsigned>(dst)] = s;
}

// Words a and c exchanged.
void swap_words(walk_map& w, int a, int c) {
    for (int h = 0; h < 2; ++h) {
        const unsigned x = static_cast<unsigned>(wbyte(a, h)), y = static_cast<unsigned>(wbyte(c, h));
        std::swap(w.m[x], w.m[y]);
        std::swap(w.k[x], w.k[y]);
        // a constant keeps its value but now lives at the other byte
        if (w.m[x] >= 16) w.m[x] = static_cast<std::uint8_t>(16 + x);
        if (w.m[y] >= 16) w.m[y] = static_cast<std::uint8_t>(16 + y);
    }
}

// What walk_step gives for an instruction that is no event: the walk goes on.
constexpr std::uint8_t goes_on = 0xFF;

// One instruction of a walk: composes its effect into w and moves p past
// it, or gives what ends the block there (p stays). The decoding follows
// parse, opcode for opcode, in a walk of its own for speed;
// Make_EveryOpcode_WalksAsTheTable in tests/ops_test.cpp holds it to the
// opcode table (machine/ops.h).
std::uint8_t walk_step(int& p, walk_map& w) {
    const int op = fetch(p);
    const int x = fetch(p + 1);
    const int dst = x & 7, src = x >> 3 & 7;
    switch (op) {
    case 0x87:  // XCHG r16, r/m16: register forms only
        if (x >= 0xC0) swap_words(w, dst, src);
        p += 2;
        break;
    case 0x88:  // MOV r/m8, r8
        if (x >= 0xC0) copy_byte(w, bbyte(dst), bbyte(src));
        p += 2;
        break;
    case 0x89:  // MOV r/m16, r16
        if (x >= 0xC0 && dst != src) {
            copy_byte(w, wbyte(dst, 0), wbyte(src, 0));
            copy_byte(w, wbyte(dst, 1), wbyte(src, 1));
        }
        p += 2;
        break;
    case 0x8B:                  // MOV r16, [addr16]: prints a trace line
    case 0xA1:                  // MOV AX, [addr16]: prints a trace line
    case 0xCC: return ev_exec;  // INT 3
    case 0x90: p += 1; break;   // NOP
    case 0x91:                  // XCHG AX, CX
    case 0x92:                  // XCHG AX, DX
    case 0x93:                  // XCHG AX, BX
        swap_words(w, AX, op & 7);
        p += 1;
        break;
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xB4:
    case 0xB5:
    case 0xB6:
    case 0xB7:  // MOV r8, imm8
        set_const(w, bbyte(op & 7), x);
        p += 2;
        break;
    case 0xB8:
    case 0xB9:
    case 0xBA:
    case 0xBB: {  // MOV r16, imm16
        const std::uint16_t v = address(p + 1);
        set_const(w, wbyte(op & 7, 0), v & 0xFF);
        set_const(w, wbyte(op & 7, 1), v >> 8);
        p += 3;
        break;
    }
    case 0xCD:  // INT imm8: 3, 20h and 21h act, any other vector does nothing
        if (x == 0x03 || x == 0x20 || x == 0x21) return ev_exec;
        p += 2;
        break;
    case 0xEB: p += 2 + static_cast<std::int8_t>(x); break;  // JMP short: EB FE meets itself next
    default: return ev_bad;
    }
    return goes_on;
}

// The walk from entry has come back to a position it passed, lam
// instructions after it: a loop of lam instructions. It ends where the
// walk first meets a position a second time, the loop's first position:
// found by two walks lam apart, then walked to again with the map w0.
std::uint8_t looped(int entry, long lam, int& p, walk_map& w, const walk_map& w0) {
    walk_map none = w0;  // the maps of the search itself are not kept
    int a = entry, b = entry;
    for (long i = 0; i < lam; ++i) walk_step(b, none);
    long mu = 0;  // instructions before the loop
    for (; a != b; ++mu) {
        walk_step(a, none);
        walk_step(b, none);
    }
    w = w0;
    p = entry;
    for (long i = 0; i < mu + lam; ++i) walk_step(p, w);
    return ev_loop;
}

// Walks the path from p to its event, composing each instruction's effect
// into w, and leaves p at the event: gives what ends the block. A position
// passed twice (the endless loop the scan loop's guard stops) is found by
// Brent's cycle search, without a table by position: the position of the
// walk after 1, 2, 4, ... instructions is kept and compared with each
// that follows.
std::uint8_t walk_to_event(int& p, walk_map& w) {
    const int entry = p;
    const walk_map w0 = w;
    int kept = p;
    long lam = 0, power = 1;  // instructions since kept; lam at which the next is kept
    for (;;) {
        if (p == image_size) return ev_size;
        const std::uint8_t kind = walk_step(p, w);
        if (kind != goes_on) return kind;
        ++lam;
        if (p == kept) return looped(entry, lam, p, w, w0);
        if (lam == power) {
            kept = p;
            power *= 2;
            lam = 0;
        }
    }
}

// The map w in words, for apply (see block).
void words_of(block& b, const walk_map& w) {
    bool same = true;
    b.keep = b.set = {};
    b.nmv = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned shift = i % 8 * 8;
        if (w.m[i] == i) {
            b.keep[i / 8] |= std::uint64_t{0xFF} << shift;
            continue;
        }
        same = false;
        if (w.m[i] >= 16) {
            b.set[i / 8] |= std::uint64_t{w.k[i]} << shift;  // a constant at byte i is always k[i]
        } else {
            if (b.nmv < b.mv.size()) b.mv[b.nmv] = {static_cast<std::uint8_t>(i), w.m[i]};
            ++b.nmv;
        }
    }
    b.same = same;
    b.nw = 0;
    for (unsigned i = 0; i < 8; ++i)
        if ((b.keep[i / 4] >> i % 4 * 16 & 0xFFFF) != 0xFFFF) b.w[b.nw++] = static_cast<std::uint8_t>(i);
}

// The block of the path from entry to its event (out of line, so that
// get's common case, a block already made, stays a few instructions).
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
void make(block& b, int entry) {
    walk_map w = unchanged();
    int p = entry;
    const std::uint8_t kind = walk_to_event(p, w);
    b.map = w.m;
    b.k = w.k;
    b.at = p;
    b.kind = kind;
    b.dos = kind == ev_exec && calls_dos(p);
    words_of(b, w);
    b.gen = gen;
}

}  // namespace

void blocks_forget() {
    for (unsigned i = 0; i < used; ++i) chunks[i >> chunk_bits][i & (chunk_size - 1)].gen = 0;
    met.fill(0);
    longs.fill(0);
}

void apply(const block& b) {
    if (b.nmv <= b.mv.size()) {
        unsigned v[4];  // the moved bytes, as they were
        for (unsigned i = 0; i < b.nmv; ++i) v[i] = reg[b.mv[i][1] / 2u] >> (b.mv[i][1] % 2 * 8) & 0xFF;
        for (unsigned i = 0; i < b.nw; ++i) {
            const unsigned w = b.w[i], shift = w % 4 * 16;
            const unsigned keep = static_cast<unsigned>(b.keep[w / 4] >> shift & 0xFFFF);
            const unsigned set = static_cast<unsigned>(b.set[w / 4] >> shift & 0xFFFF);
            reg[w] = static_cast<std::uint16_t>((reg[w] & keep) | set);
        }
        for (unsigned i = 0; i < b.nmv; ++i)
            reg[b.mv[i][0] / 2u] |= static_cast<std::uint16_t>(v[i] << (b.mv[i][0] % 2 * 8));
        return;
    }
    std::uint8_t in[32];
    for (unsigned i = 0; i < 8; ++i) {
        in[2 * i] = static_cast<std::uint8_t>(reg[i]);
        in[2 * i + 1] = static_cast<std::uint8_t>(reg[i] >> 8);
    }
    std::memcpy(in + 16, b.k.data(), 16);
    for (unsigned i = 0; i < 8; ++i) reg[i] = static_cast<std::uint16_t>(in[b.map[2 * i]] | in[b.map[2 * i + 1]] << 8);
}

namespace {

// The place i's block, if it has one (of this run or another).
block* held(unsigned i) {
    block** p = pages[i >> page_bits];
    return p ? p[i & (page_size - 1)] : nullptr;
}

// A block for the place i, which has none: the next of the chunks, with
// its page of pointers; nullptr when there is no memory for either.
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
block*
fresh(unsigned i) {
    if (page_wait) {
        --page_wait;
        return nullptr;
    }
    block**& p = pages[i >> page_bits];
    if (!p) p = static_cast<block**>(std::calloc(page_size, sizeof(block*)));
    block*& c = chunks[used >> chunk_bits];
    if (!c) c = static_cast<block*>(std::malloc(chunk_size * sizeof(block)));
    if (!p || !c) {
        page_wait = 16u << std::min<std::uint32_t>(page_strikes++, 20);
        return nullptr;
    }
    block* b = &c[used++ & (chunk_size - 1)];
    b->gen = 0;
    p[i & (page_size - 1)] = b;
    return b;
}

}  // namespace

block* get(int pos) {
    const unsigned i = place(pos);
    block* b = held(i);
    if (!b) [[unlikely]] {
        b = fresh(i);
        if (!b) return nullptr;
    }
    if (b->gen != gen) make(*b, pos);
    return b;
}

namespace {

// The entry's block, if it is made in this run.
const block* made(unsigned i) {
    const block* b = held(i);
    return b && b->gen == gen ? b : nullptr;
}

int by_block(const block& b, bool& live) {
    if (!b.same) apply(b);
    switch (b.kind) {
    case ev_size: return -1;
    case ev_loop: endless(b.at);
    case ev_bad: illegal(b.at); return -1;
    default: break;
    }
    const int ah = reg[AX] >> 8;
    const int next = b.at + parse(b.at);
    live = b.dos && dos_reads_key(ah) && !con_ended();
    return next;
}

// What the hooks of the plain path count: the instructions run and, at
// each event, whether the stretch from its entry was long, which marks the
// entry. An event starts a new epoch of the
// loop guard (INT 21h, A1, 8B): one compare per instruction tells them.
struct stretches {
    long n = 0;     // instructions run
    long from = 0;  // n at the entry whose stretch runs
    int entry = 0;
    std::uint32_t seen_epoch = epoch;
    std::uint8_t mark = run_mark();  // this run's mark of an entry
    bool before(int) {
        ++n;
        return true;
    }
    void guarded(int) {}
    // Whether the instruction just run was an event.
    bool passed_event() {
        // No branch hint: with one, the event's path left the loop's
        // lines, and a run of events (4,200 writes in a row) ran a fifth
        // slower.
        if (epoch == seen_epoch) return false;
        seen_epoch = epoch;
        if (n - from >= long_stretch) longs[place(entry)] = mark;
        return true;
    }
    void enter(int pos) {
        entry = pos;
        from = n;
    }
};

// The hooks of the plain path: the scan loop runs on through reads key
// reads that can still give a key (live) and stops just after the last,
// or after an event once budget instructions have run since the last such
// read, so that it stops where a block begins. At each entry (the start,
// and just after each event) it stops before a stretch known to be long
// (long_next), which runs by its block. With a search (searching), each
// entry reached is also a step of the period search, which stops the scan
// at the entry whose state came back (found). Without, the search is not
// compiled in: even a test of it at each event cost the plain path 5 to 8%.
template <bool searching>
struct until_read : stretches {
    long budget, reads;
    brent* search;
    long passed = 0;  // live key reads passed
    bool live = false;
    bool found = false;
    bool long_next = false;  // stopped before a long stretch
    until_read(long b, long r, brent* s) : budget(b), reads(r), search(s) {}
    bool after(int at, int next) {
        return passed_event() && (event(at) || arrive(next) || (long_next = at_entry(next)));
    }
    // The event at at has run (by parse or at the end of a block).
    bool event(int at) {
        seen_epoch = epoch;
        if (read_key_at(at) && !con_ended()) {
            n = 0;
            return live = ++passed == reads;
        }
        return n > budget;
    }
    // The entry pos is reached after an event: Brent's step, as in brent.
    bool arrive(int pos) {
        if constexpr (!searching) return false;
        brent& s = *search;
        ++s.passed;
        if (pos == s.pos && reg == s.reg) return found = true;
        if (s.passed >= s.limit) s.restart(pos, 2 * s.limit);
        return false;
    }
    // The entry pos begins a stretch: whether it is long.
    bool at_entry(int pos) {
        enter(pos);
        return longs[place(pos)] == mark;
    }
};

// A long stretch from the entry pos, by its block (its own function, so
// that the flattened plain path keeps one copy of parse in its loop): at
// becomes its event's position; gives the position just after it (-1:
// the run is over), or no_block, with nothing run, when there is no
// memory for the block's page. pos and at pass by value and by a local
// of the caller, so that the scan loop's position stays in a register.
constexpr int no_block = INT_MIN;
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
int by_long(int pos, int& at) {
    const block* b = get(pos);
    if (!b) {
        longs[place(pos)] = 0;  // this stretch runs plainly from now on
        return no_block;
    }
    ++long_runs;
    bool live;
    at = b->at;
    return by_block(*b, live);
}

// The plain path from the entry pos, as the scan loop runs it, but with
// each stretch marked long, where it begins at an entry, run by its block.
// Leaves pos where it stopped and says why, as scan_until does. The scan
// runs on a copy of the hooks, kept in registers, and of the position.
template <class Hooks>
scan_why plain_or_long(int& pos, Hooks& hooks) {
    Hooks h = hooks;
    int p = pos;
    scan_why why = scan_stop;
    bool is_long = h.at_entry(p);
    for (;;) {
        if (!is_long) {
            h.long_next = false;
            why = scan_until(p, image_size, h);
            if (!h.long_next) break;
        }
        int at = 0;
        const int next = by_long(p, at);
        if (next == no_block) {
            is_long = false;
            continue;
        }
        p = next;
        h.n += long_stretch;
        if (p < 0) {
            why = scan_size;
            break;
        }
        if (h.event(at) || h.arrive(p)) {
            why = scan_stop;
            break;
        }
        is_long = h.at_entry(p);
    }
    hooks = h;
    pos = p;
    return why;
}

// Where a scan that stopped for why at pos leaves the run: pos, or -1 when
// the run is over (after the report of an unsupported opcode at pos).
int ended(scan_why why, int pos) {
    if (why == scan_size) return -1;
    if (why == scan_bad) {
        illegal(pos);
        return -1;
    }
    return pos;
}

}  // namespace

// The plain path, without and with the period search: one text, plain_or_long,
// for both, each its own instance. Flattened: parse and the DOS services
// inlined, as in the scan loop. Aligned to a cache line: where its loop
// falls in the lines otherwise moves with any code linked before it, which
// was seen to cost a tenth of the plain path's speed.
#if defined(__GNUC__)
[[gnu::flatten, gnu::aligned(64)]]
#endif
int run_plainly(int pos, long budget, bool& live, long& reads) {
    new_epoch();
    until_read<false> h{budget, reads, nullptr};
    const scan_why why = plain_or_long(pos, h);
    live = h.live;
    reads = h.passed;
    return ended(why, pos);
}

#if defined(__GNUC__)
[[gnu::flatten, gnu::aligned(64)]]
#endif
int run_bare(int pos, long events, bool& live, long& reads) {
    new_epoch();
    stopper = {.armed = true, .reads = reads, .budget = events};
    scan_hooks none;
    scan_why why = scan_until(pos, image_size, none);
    if (why == scan_bad && stopper.hit) {  // the event at pos has run
        pos += opcodes[static_cast<unsigned>(fetch(pos))].len;
        why = scan_stop;
    }
    live = stopper.live;
    reads = stopper.passed;
    stopper.armed = false;
    return ended(why, pos);
}

int run_plainly(int pos, long budget, bool& live) {
    long reads = 1;
    return run_plainly(pos, budget, live, reads);
}

#if defined(__GNUC__)
[[gnu::flatten, gnu::aligned(64)]]
#endif
int run_searching(int pos, brent& search, bool& live, bool& found) {
    new_epoch();
    until_read<true> h{LONG_MAX, 1, &search};
    const scan_why why = plain_or_long(pos, h);
    live = h.live;
    found = h.found;
    return ended(why, pos);
}

int step(int pos, bool& live) {
    const unsigned i = place(pos);
    const block* b = made(i);
    if (!b) [[unlikely]] {
        if (const std::uint8_t mark = run_mark(); met[i] != mark) {  // the first time here
            met[i] = mark;
            return run_plainly(pos, 0, live);
        }
        b = get(pos);
        if (!b) return run_plainly(pos, 0, live);
    }
    return by_block(*b, live);
}

}  // namespace xlat
