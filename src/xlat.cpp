// The translating engine. Four facts make a path between two events fixed:
// the image never changes, no instruction reads or writes data memory,
// every jump is unconditional, and only the INT 21h function (AH) and the
// key codes depend on register values. So the path from an entry position
// to its next event is walked once, without executing it, into a block: a
// map that gives each of the 16 register bytes as a byte of the registers
// at entry or a constant, and the event at its end, which runs through
// parse exactly as the scan loop runs it. Between key reads the state at a
// block entry (position and registers) decides all that follows, so when
// one comes back the output repeats with that period for ever.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "console.h"
#include "dos.h"
#include "engine.h"
#include "x86.h"

namespace {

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
};

// Entries are offset 0 and the positions just after an event at 0..0xFFFF;
// walks reach -126 .. 0xFFFF + 129. One bias covers both. Nothing here is
// touched before use, so memory grows only with the blocks a run makes.
constexpr int bias = seen_bias;
constexpr std::size_t span = 0x10000 + 2 * bias;
std::array<block, span> blocks;
std::array<std::uint32_t, span> walked;  // the walk that last passed each position
std::uint32_t walk;
std::uint32_t gen;
int size;

using regs = std::array<std::uint16_t, 8>;

int wbyte(int w, int half) { return 2 * w + half; }
int bbyte(int code) { return 2 * (code & 3) + (code >> 2 & 1); }

// Walks the path from entry to its event, composing each instruction's
// effect into the map. The decoding follows parse, opcode for opcode.
void make(block& b, int entry) {
    std::array<std::uint8_t, 16> m;
    std::array<std::uint8_t, 16> k{};
    for (int i = 0; i < 16; ++i) m[static_cast<unsigned>(i)] = static_cast<std::uint8_t>(i);
    auto konst = [&](int i, int v) {
        m[static_cast<unsigned>(i)] = static_cast<std::uint8_t>(16 + i);
        k[static_cast<unsigned>(i)] = static_cast<std::uint8_t>(v);
    };
    auto copy = [&](int dst, int src) {  // byte dst := byte src, as of now
        const std::uint8_t s = m[static_cast<unsigned>(src)];
        if (s >= 16)
            konst(dst, k[s - 16u]);
        else
            m[static_cast<unsigned>(dst)] = s;
    };
    auto swapw = [&](int a, int c) {
        for (int h = 0; h < 2; ++h) {
            const unsigned x = static_cast<unsigned>(wbyte(a, h)), y = static_cast<unsigned>(wbyte(c, h));
            std::swap(m[x], m[y]);
            std::swap(k[x], k[y]);
            // a constant keeps its value but now lives at the other byte
            if (m[x] >= 16) m[x] = static_cast<std::uint8_t>(16 + x);
            if (m[y] >= 16) m[y] = static_cast<std::uint8_t>(16 + y);
        }
    };
    if (++walk == 0) {  // after 2^32 walks: start over so no old mark matches
        walked.fill(0);
        walk = 1;
    }
    int p = entry;
    std::uint8_t kind = ev_exec;
    for (;;) {
        if (p == size) {
            kind = ev_size;
            break;
        }
        std::uint32_t& w = walked[static_cast<unsigned>(p + bias)];
        if (w == walk) {
            kind = ev_loop;
            break;
        }
        w = walk;
        const int op = fetch(p);
        const int x = fetch(p + 1);
        const int dst = x & 7, src = x >> 3 & 7;
        bool event = false;
        switch (op) {
        case 0x87:  // XCHG r16, r/m16: register forms only
            if (x >= 0xC0) swapw(dst, src);
            p += 2;
            break;
        case 0x88:  // MOV r/m8, r8
            if (x >= 0xC0) copy(bbyte(dst), bbyte(src));
            p += 2;
            break;
        case 0x89:  // MOV r/m16, r16
            if (x >= 0xC0 && dst != src) {
                copy(wbyte(dst, 0), wbyte(src, 0));
                copy(wbyte(dst, 1), wbyte(src, 1));
            }
            p += 2;
            break;
        case 0x8B:                       // MOV r16, [addr16]: prints a trace line
        case 0xA1:                       // MOV AX, [addr16]: prints a trace line
        case 0xCC: event = true; break;  // INT 3
        case 0x90: p += 1; break;        // NOP
        case 0x91:                       // XCHG AX, CX
        case 0x92:                       // XCHG AX, DX
        case 0x93:                       // XCHG AX, BX
            swapw(AX, op & 7);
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
            konst(bbyte(op & 7), x);
            p += 2;
            break;
        case 0xB8:
        case 0xB9:
        case 0xBA:
        case 0xBB: {  // MOV r16, imm16
            const std::uint16_t v = address(p + 1);
            konst(wbyte(op & 7, 0), v & 0xFF);
            konst(wbyte(op & 7, 1), v >> 8);
            p += 3;
            break;
        }
        case 0xCD:  // INT imm8: 3, 20h and 21h act, any other vector does nothing
            if (x == 0x03 || x == 0x20 || x == 0x21)
                event = true;
            else
                p += 2;
            break;
        case 0xEB: p += 2 + static_cast<std::int8_t>(x); break;  // JMP short: EB FE meets itself next
        default:
            kind = ev_bad;
            event = true;
            break;
        }
        if (event) break;
    }
    b.map = m;
    b.k = k;
    b.at = p;
    b.kind = kind;
    b.dos = kind == ev_exec && fetch(p) == 0xCD && fetch(p + 1) == 0x21;
    bool same = true;
    for (int i = 0; i < 16; ++i) same = same && m[static_cast<unsigned>(i)] == i;
    b.same = same;
    b.gen = gen;
}

void apply(const block& b) {
    std::uint8_t in[32];
    for (unsigned i = 0; i < 8; ++i) {
        in[2 * i] = static_cast<std::uint8_t>(reg[i]);
        in[2 * i + 1] = static_cast<std::uint8_t>(reg[i] >> 8);
    }
    std::memcpy(in + 16, b.k.data(), 16);
    for (unsigned i = 0; i < 8; ++i) reg[i] = static_cast<std::uint16_t>(in[b.map[2 * i]] | in[b.map[2 * i + 1]] << 8);
}

block& get(int pos) {
    block& b = blocks[static_cast<unsigned>(pos + bias)];
    if (b.gen != gen) make(b, pos);
    return b;
}

// Runs the block at pos and its event; gives the next entry, or -1 when
// the run is over (the scan reached the image size, or the report).
int step(int pos, bool& live) {
    block& b = get(pos);
    if (!b.same) apply(b);
    switch (b.kind) {
    case ev_size: return -1;
    case ev_loop: endless(b.at);
    case ev_bad: illegal(b.at); return -1;
    default: break;
    }
    const int ah = reg[AX] >> 8;
    const int next = b.at + parse(b.at);
    // A key read that can still deliver a key makes what follows depend on
    // the key, not on the state.
    live = b.dos && (ah == 0x01 || ah == 0x08) && !con_ended();
    return next;
}

// ------------------------------------------------------------ key hops
// From the state just after a key read, the way to the next key read is
// fixed: a program that reads keys in a loop takes the same few ways again
// and again. A hop keeps one way, the bytes it writes and what it does to
// the registers, so each way is run once, not once per key.

// The registers as two words of 64 bits: AX, CX, DX, BX in a and SP, BP,
// SI, DI in b, each 16 bits above the one before, so register byte i is
// bits 8i.. of a (i < 8) or of b. Kept in these two words from hop to hop.
struct wide {
    std::uint64_t a, b;
    bool operator==(const wide&) const = default;
};

wide widen() {
    auto w = [](unsigned i) { return std::uint64_t{reg[i]} | std::uint64_t{reg[i + 1]} << 16; };
    return {w(0) | w(2) << 32, w(4) | w(6) << 32};
}

void narrow(const wide& w) {
    for (unsigned i = 0; i < 4; ++i) {
        reg[i] = static_cast<std::uint16_t>(w.a >> 16 * i);
        reg[i + 4] = static_cast<std::uint16_t>(w.b >> 16 * i);
    }
}

// A hop is kept under the register bytes its way depends on: those that
// become a function number (AH) at an INT 21h on the way or at the read,
// or a character or string (DL, DX) that the way writes. Any other byte
// only moves or gives way to a constant, so the registers at the read are
// a map of the registers after the last one: some bytes kept, some set,
// some moved. A filter's hops then depend on the key alone.
// The fields a key needs come first, in the order they are used.
struct alignas(64) hop {
    std::uint64_t tag;   // tagof(the entry after a read), in the run it was made in
    std::uint64_t then;  // tagof(the entry after the next read): the next hop's tag
    wide mask;           // the bytes the way depends on (all-ones bytes)
    wide key;            // their values
    wide keep;           // the registers at the read: these bytes as they were,
    wide set;            // these bytes set,
    // A narrow hop leaves SP..DI as they are and moves at most two bytes,
    // within AX..BX: rotated left by r0 and r1 and kept under m0 and m1.
    std::uint64_t m0, m1;
    std::uint8_t r0, r1;
    bool narrow;
    std::uint8_t n;  // bytes written on the way
    char out[82];
    // Every hop's moved bytes: the word (0: a, 1: b) and shift of each,
    // there and where it comes from.
    struct mv {
        std::uint8_t to, toshift, from, fromshift;
    };
    std::uint8_t moves;
    std::array<mv, 16> move;
    // By the key the read gives: the hop that came next last time, looked
    // at first (a guess, checked before use), as its byte offset in hops:
    // one add away, where an index would cost a multiply on every key.
    std::array<std::uint32_t, 256> next;
};
static_assert(sizeof(hop) == 1280);

constexpr std::size_t hop_ways = 64;  // blocks on the way at most

// A hop's tag: the run and the entry, so that one compare checks both. A
// tag is never 0, the tag of a place never used.
std::uint64_t tagof(int pos) { return std::uint64_t{gen} << 32 | static_cast<std::uint32_t>(pos); }
int entryof(std::uint64_t tag) { return static_cast<int>(static_cast<std::uint32_t>(tag)); }
// Two places for each hop, found by a hash of its entry and key.
constexpr unsigned hop_bits = 14;
std::array<hop, 1u << hop_bits> hops;
// By entry: the bytes the hops kept from there depend on, in this run.
// An entry whose way cannot be kept (too long, a trace line on it) is not
// tried again.
struct need {
    wide mask;
    std::uint32_t gen;
    bool never;
};
std::array<need, span> needs;

hop& guess(const hop& l, unsigned key) {
    return *reinterpret_cast<hop*>(reinterpret_cast<char*>(hops.data()) + l.next[key]);
}

void guessed(hop& l, unsigned key, unsigned j) { l.next[key] = static_cast<std::uint32_t>(j * sizeof(hop)); }

wide needed(int pos) {
    const need& n = needs[static_cast<unsigned>(pos + bias)];
    return n.gen == gen ? n.mask : wide{};
}

bool never(int pos) {
    const need& n = needs[static_cast<unsigned>(pos + bias)];
    return n.gen == gen && n.never;
}

void give_up(int pos) {
    need& n = needs[static_cast<unsigned>(pos + bias)];
    if (n.gen != gen) n = {wide{}, gen, false};
    n.never = true;
}

unsigned slot(int pos, const wide& r) {
    const std::uint64_t h = (r.a * 0x9E3779B97F4A7C15u) ^ (r.b * 0xC2B2AE3D27D4EB4Fu) ^ static_cast<std::uint64_t>(pos);
    return static_cast<unsigned>((h ^ h >> 31) * 0x165667B19E3779F9u >> (64 - hop_bits));
}

wide operator&(const wide& x, const wide& y) { return {x.a & y.a, x.b & y.b}; }

std::uint64_t& half(wide& w, unsigned byte) { return byte < 8 ? w.a : w.b; }
unsigned byteof(const wide& w, unsigned byte) {
    return static_cast<unsigned>((byte < 8 ? w.a : w.b) >> byte % 8 * 8 & 0xFF);
}

void mark(wide& w, unsigned byte) { half(w, byte) |= std::uint64_t{0xFF} << byte % 8 * 8; }

bool fits(const hop& h, const wide& r) { return (((r.a & h.mask.a) ^ h.key.a) | ((r.b & h.mask.b) ^ h.key.b)) == 0; }

std::uint64_t rotl(std::uint64_t x, unsigned n) { return x << n | x >> (-n & 63); }

// The registers at the read from those after the last one, in plain words
// (an array indexed by word would stall a load on every key): a narrow
// hop's in two rotates and masks, any other's byte by moved byte.
wide jump(const hop& h, const wide& r) {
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

// AH once the block's map has run on reg: its function, if it ends in INT 21h.
int ah_after(const block& b) {
    const std::uint8_t s = b.map[1];  // AH: byte 1
    return s < 16 ? reg[s / 2u] >> (s % 2 * 8) & 0xFF : b.k[1];
}

// Whether the block's event is a key read, once its map has run.
bool reads(const block& b) {
    if (!b.dos) return false;
    const int ah = ah_after(b);
    return ah == 0x01 || ah == 0x08;
}

// Runs the way from the state after a read to the next read, as usual,
// and keeps it as a hop when it can, following the maps of its blocks to
// learn which bytes it depends on and what becomes of each. Gives the next
// read's position (its registers in reg), or -1 when the run goes on as
// usual from the entry left in pos (the way is too long, holds a trace
// line, or the run is over: pos < 0).
int record(int& pos, unsigned& made) {
    made = ~0u;
    const int from = pos;
    const wide fromreg = widen();
    const std::uint64_t count = con_count();
    // Each byte now: a byte of fromreg (below 16) or a constant (16).
    std::array<std::uint8_t, 16> src;
    for (unsigned i = 0; i < 16; ++i) src[i] = static_cast<std::uint8_t>(i);
    wide deps{};
    auto depend = [&](unsigned byte) {
        if (src[byte] < 16) mark(deps, src[byte]);
    };
    auto follow = [&](const block& b) {
        std::array<std::uint8_t, 16> s2;
        for (unsigned i = 0; i < 16; ++i) s2[i] = b.map[i] < 16 ? src[b.map[i]] : 16;
        src = s2;
    };
    for (std::size_t k = 0;; ++k) {
        const block& b = get(pos);
        if (b.kind == ev_exec && reads(b)) break;
        // Too far to the next read, or a trace line, which sets a register.
        if (k == hop_ways || (b.kind == ev_exec && !b.dos && fetch(b.at) != 0xCD)) {
            give_up(from);
            return -1;
        }
        follow(b);
        if (b.dos) {
            const int ah = ah_after(b);
            depend(1);                                // AH: the function
            if (ah == 0x02 || ah == 0x09) depend(4);  // DL: the character, or with DH the string
            if (ah == 0x09) depend(5);
        }
        bool live = false;
        pos = step(pos, live);
        if (pos < 0 || live) return -1;  // a read on the way would make it the key's
    }
    const block& b = get(pos);
    apply(b);
    follow(b);
    depend(1);  // AH: that it is a read, and which
    const wide was = needed(from);
    const wide mask = {was.a | deps.a, was.b | deps.b};
    needs[static_cast<unsigned>(from + bias)] = {mask, gen, false};
    const wide key = fromreg & mask;
    const unsigned i = slot(from, key);
    const std::uint64_t g = std::uint64_t{gen} << 32;
    const unsigned j = hops[i].tag < g ? i : hops[i ^ 1].tag < g ? i ^ 1 : i;  // a free place
    hop& h = hops[j];
    const long n = con_since(count, h.out, sizeof h.out);
    if (n >= 0) {
        const wide now = widen();
        h.tag = tagof(from);
        h.then = tagof(b.at + 2);
        h.mask = mask;
        h.key = key;
        h.n = static_cast<std::uint8_t>(n);
        h.keep = h.set = {};
        h.moves = 0;
        for (unsigned t = 0; t < 16; ++t) {
            if (src[t] == t) {
                mark(h.keep, t);
            } else if (src[t] == 16) {
                half(h.set, t) |= std::uint64_t{byteof(now, t)} << t % 8 * 8;
            } else {
                h.move[h.moves++] = {static_cast<std::uint8_t>(t / 8), static_cast<std::uint8_t>(t % 8 * 8),
                                     static_cast<std::uint8_t>(src[t] / 8), static_cast<std::uint8_t>(src[t] % 8 * 8)};
            }
        }
        h.narrow = h.moves <= 2 && h.keep.b == ~std::uint64_t{0};
        h.m0 = h.m1 = 0;
        h.r0 = h.r1 = 0;
        for (unsigned q = 0; q < h.moves; ++q) {
            const hop::mv m = h.move[q];
            h.narrow = h.narrow && m.from == 0 && m.to == 0;
            (q ? h.m1 : h.m0) = std::uint64_t{0xFF} << m.toshift;
            (q ? h.r1 : h.r0) = static_cast<std::uint8_t>((m.toshift - m.fromshift) % 64u);
        }
        made = j;
    }
    return b.at;
}

// The common case, without a call per key: while the guessed hop fits,
// its bytes fit in the buffer and a key is read ahead, runs the hop and
// takes the key, as the loop below would. Stops at the first that does not
// hold, with pos, now, last and key as the loop needs them.
void race(int& pos, wide& now, hop*& last, unsigned& key) {
    const con_span s = con_batch();
    const unsigned char* k = s.key;
    const unsigned char* const kend = k + s.keys;
    char* o = s.out;
    char* const oend = o + s.room;
    std::uint64_t t = tagof(pos);
    wide r = now;
    hop* l = last;
    unsigned c = key;
    // In turns of as many keys as there is room for their bytes, however
    // many each writes: a hop's and an echo.
    constexpr std::size_t most = sizeof l->out + 1;
    for (std::size_t m;
         (m = std::min(static_cast<std::size_t>(kend - k), static_cast<std::size_t>(oend - o) / most));) {
        const unsigned char* const stop = k + m;
        do {
            hop& h = guess(*l, c);
            if (h.tag != t || !fits(h, r)) goto done;
            r = jump(h, r);
            if (h.n == 1)
                *o = h.out[0];
            else
                std::memcpy(o, h.out, h.n);
            o += h.n;
            c = *k++;
            if ((r.a >> 8 & 0xFF) == 0x01) *o++ = static_cast<char>(c);  // 01h shows the key
            r.a = (r.a & ~std::uint64_t{0xFFFF}) | c;
            t = h.then;
            l = &h;
        } while (k != stop);
    }
done:
    con_done(static_cast<std::size_t>(k - s.key), static_cast<std::size_t>(o - s.out));
    pos = entryof(t);
    now = r;
    last = l;
    key = c;
}

// Just after a key read that gave a key: hops from read to read while the
// reads give keys; gives the entry at which the run goes on as usual (-1:
// the run is over). The registers stay in now between hops.
int hopping(int pos) {
    wide now = widen();
    hop* last = nullptr;  // the hop that came before, and the key read since
    unsigned key = 0;
    for (;;) {
        if (last) race(pos, now, last, key);
        unsigned hit = ~0u;
        if (last) {  // the hop that followed last time, if it fits
            const hop& h = guess(*last, key);
            if (h.tag == tagof(pos) && fits(h, now)) hit = static_cast<unsigned>(&h - hops.data());
        }
        if (hit == ~0u) {
            const wide mask = needed(pos);
            const wide k = now & mask;
            auto found = [&](unsigned j) {
                const hop& h = hops[j];
                return h.tag == tagof(pos) && h.key == k && h.mask == mask;
            };
            const unsigned i = slot(pos, k);
            hit = found(i) ? i : found(i ^ 1) ? i ^ 1 : ~0u;
        }
        if (hit != ~0u) {
            if (last) guessed(*last, key, hit);
            hop& h = hops[hit];
            if (h.n == 1)
                con_putc(h.out[0]);
            else
                con_write(h.out, h.n);
            pos = entryof(h.then) - 2;
            now = jump(h, now);
            last = &h;
        } else {
            narrow(now);
            if (never(pos)) return pos;
            unsigned made;
            const int at = record(pos, made);
            if (at < 0) return pos;
            if (last && made != ~0u) guessed(*last, key, made);
            last = made != ~0u ? &hops[made] : nullptr;
            pos = at;
            now = widen();
        }
        pos += 2;
        // The read, as its INT 21h runs it: a key already read ahead is
        // taken at once (01h shows it), any other read goes through DOS.
        const int c = con_ahead();
        if (c >= 0) {
            con_poll();
            const int ah = static_cast<int>(now.a >> 8 & 0xFF);
            now.a = (now.a & ~std::uint64_t{0xFFFF}) | static_cast<unsigned>(c);
            if (ah == 0x01) con_putc(c);
            key = static_cast<unsigned>(c);
            continue;
        }
        narrow(now);
        msdos_api();
        if (con_ended()) return pos;
        now = widen();
        last = nullptr;
    }
}

// ------------------------------------------------------ periodic output
// One period's bytes, captured by running it once more. At most cap are
// kept; the buffer has room for the console buffer flushed on top of that
// and for whole copies up to a 64 KiB write.
constexpr std::size_t cap = std::size_t{16} << 20;
constexpr std::size_t chunk = 1 << 16;
std::array<char, cap + 4 * chunk> lap;
std::size_t lapn;

void keep(const char* p, std::size_t n) {
    if (lapn + n > lap.size()) n = lap.size() - lapn;  // never: a lap stops soon after cap
    std::memcpy(lap.data() + lapn, p, n);
    lapn += n;
}

// The state came back after period blocks: run the period once more with
// the output captured, then write that for ever. What the console holds
// unwritten is captured first and put back, so its writes keep falling on
// the same 64 KiB boundaries. Returns (with the position reached) only when
// the period writes more than cap bytes; its bytes so far are then written
// and the blocks run on as before.
int repeat(int pos, long period) {
    lapn = 0;
    const std::size_t head = con_buffered();
    const con_sink_fn was = con_sink(keep);
    con_flush();
    bool live = false;
    for (long i = 0; i < period && lapn <= cap + head; ++i) pos = step(pos, live);
    con_flush();
    con_sink(was);
    if (lapn > cap + head) {
        con_write(lap.data(), lapn);
        return pos;
    }
    con_write(lap.data(), head);
    const std::size_t len = lapn - head;
    if (len == 0) con_idle();  // nothing is ever written or read again
    char* const p = lap.data() + head;
    std::size_t n = len;
    while (n < chunk) {  // whole copies, so that a write call moves 64 KiB or more
        std::memcpy(p + n, p, len);
        n += len;
    }
    for (;;) con_write(p, n);
}

}  // namespace

void run(int n) {
    size = n;
    if (++gen == 0) {  // after 2^32 runs in one process: forget every block and hop
        for (block& b : blocks) b.gen = 0;
        for (hop& h : hops) h.tag = 0;
        for (need& e : needs) e.gen = 0;
        gen = 1;
    }
    // Brent's cycle search over block-entry states: the saved state, the
    // blocks run since it was saved, and the count at which it moves on.
    int pos = 0;
    bool searching = true, fresh = true;
    int seenpos = 0;
    regs seenreg{};
    long lam = 0, power = 1;
    for (;;) {
        if (searching) {
            if (fresh) {
                seenpos = pos;
                seenreg = reg;
                lam = 0;
                power = 1;
                fresh = false;
            } else {
                ++lam;
                if (pos == seenpos && reg == seenreg) {
                    pos = repeat(pos, lam);
                    searching = false;  // the period is too long to keep: just run on
                    continue;
                }
                if (lam == power) {
                    seenpos = pos;
                    seenreg = reg;
                    power *= 2;
                    lam = 0;
                }
            }
        }
        bool live = false;
        pos = step(pos, live);
        if (live) {
            searching = fresh = true;
            pos = hopping(pos);
        }
        if (pos < 0) return;
    }
}
