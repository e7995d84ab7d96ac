// The translating engine's key hops. From the state just after a key
// read, the way to the next key read is fixed: a program that reads keys
// in a loop takes the same few ways again and again. A hop keeps one way,
// the bytes it writes and what it does to the registers, so each way is
// run once, not once per key.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "dos.h"
#include "xlat.h"

namespace xlat {

namespace {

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
// Two places for each hop, found by a hash of its entry and key, in a
// table made at the first hop and doubled whenever a new hop finds both of
// its places taken by hops of this run, up to most_bits. A guess (next)
// made before the table grew may point at another hop then: a guess is
// always checked, so it is only a miss.
constexpr unsigned first_bits = 6, most_bits = 14;
unsigned hop_bits;
hop* hops;
void* hops_mem;
// By entry: the bytes the hops kept from there depend on, in this run.
// An entry whose way cannot be kept (too long, a trace line on it) is not
// tried again. Made with the hops.
struct need {
    wide mask;
    std::uint32_t gen;
    bool never;
};
need* needs;

hop& guess(const hop& l, unsigned key) { return *reinterpret_cast<hop*>(reinterpret_cast<char*>(hops) + l.next[key]); }

void guessed(hop& l, unsigned key, unsigned j) { l.next[key] = static_cast<std::uint32_t>(j * sizeof(hop)); }

wide needed(int pos) {
    const need& n = needs[place(pos)];
    return n.gen == gen ? n.mask : wide{};
}

bool never(int pos) {
    const need& n = needs[place(pos)];
    return n.gen == gen && n.never;
}

void give_up(int pos) {
    need& n = needs[place(pos)];
    if (n.gen != gen) n = {wide{}, gen, false};
    n.never = true;
}

unsigned slot(int pos, const wide& r) {
    const std::uint64_t h = (r.a * 0x9E3779B97F4A7C15u) ^ (r.b * 0xC2B2AE3D27D4EB4Fu) ^ static_cast<std::uint64_t>(pos);
    return static_cast<unsigned>((h ^ h >> 31) * 0x165667B19E3779F9u >> (64 - hop_bits));
}

// A zeroed table of 2^bits hops, aligned to their size's alignment.
bool hops_make(unsigned bits) {
    const std::size_t n = std::size_t{1} << bits;
    void* const mem = std::calloc(n * sizeof(hop) + alignof(hop), 1);
    if (!mem) return false;
    const std::uintptr_t a = (reinterpret_cast<std::uintptr_t>(mem) + alignof(hop) - 1) & ~(alignof(hop) - 1);
    hop* const old = hops;
    void* const oldmem = hops_mem;
    const unsigned oldbits = hop_bits;
    hops = reinterpret_cast<hop*>(a);
    hops_mem = mem;
    hop_bits = bits;
    if (old) {  // this run's hops move to their places in the new table
        const std::uint64_t g = std::uint64_t{gen} << 32;
        for (std::size_t i = 0; i < std::size_t{1} << oldbits; ++i) {
            const hop& h = old[i];
            if (h.tag < g) continue;
            const unsigned j = slot(entryof(h.tag), h.key);
            hops[hops[j].tag < g ? j : j ^ 1] = h;
        }
        std::free(oldmem);
    }
    return true;
}

bool hops_ready() {
    if (!needs) needs = static_cast<need*>(std::calloc(span, sizeof(need)));
    return needs && (hops || hops_make(first_bits));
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
    needs[place(from)] = {mask, gen, false};
    const wide key = fromreg & mask;
    const std::uint64_t g = std::uint64_t{gen} << 32;
    unsigned i = slot(from, key);
    if (hops[i].tag >= g && hops[i ^ 1].tag >= g && hop_bits < most_bits && hops_make(hop_bits + 1))
        i = slot(from, key);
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
}  // namespace

int hopping(int pos) {
    if (!hops_ready()) return pos;
    wide now = widen();
    hop* last = nullptr;  // the hop that came before, and the key read since
    unsigned key = 0;
    for (;;) {
        if (last) race(pos, now, last, key);
        unsigned hit = ~0u;
        if (last) {  // the hop that followed last time, if it fits
            const hop& h = guess(*last, key);
            if (h.tag == tagof(pos) && fits(h, now)) hit = static_cast<unsigned>(&h - hops);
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
            const std::ptrdiff_t li = last ? last - hops : -1;  // the table may grow
            unsigned made;
            const int at = record(pos, made);
            if (at < 0) return pos;
            last = li >= 0 ? hops + li : nullptr;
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

void hops_forget() {
    if (hops) std::memset(hops, 0, (std::size_t{1} << hop_bits) * sizeof(hop));
    if (needs) std::memset(needs, 0, span * sizeof(need));
}

}  // namespace xlat
