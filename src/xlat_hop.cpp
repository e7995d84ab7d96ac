// The translating engine's key hops. From the state just after a key
// read, the way to the next key read is fixed: a program that reads keys
// in a loop takes the same few ways again and again. A hop keeps one way,
// the bytes it writes and what it does to the registers, so each way is
// run once, not once per key.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console.h"
#include "dos.h"
#include "engine.h"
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
    std::uint64_t rtag;  // tag for the batch loop; 0 when the bytes are out of line
    std::uint64_t then;  // tagof(the entry after the next read): the next hop's tag
    wide mask;           // the bytes the way depends on (all-ones bytes)
    wide key;            // their values
    wide keep;           // the registers at the read: these bytes as they were,
    wide set;            // these bytes set,
    // A narrow hop leaves SP..DI as they are and moves at most two bytes,
    // within AX..BX: rotated left by r0 and r1 and kept under m0 and m1.
    std::uint64_t m0, m1;
    std::uint64_t tag;  // tagof(the entry after a read), in the run it was made in
    std::uint32_t n;    // bytes written on the way: in out, or from far on in the far bytes
    std::uint32_t far;
    std::uint8_t r0, r1;
    bool narrow;
    std::uint8_t moves;
    char out[76];
    // Every hop's moved bytes: the word (0: a, 1: b) and shift of each,
    // there and where it comes from.
    struct mv {
        std::uint8_t to, toshift, from, fromshift;
    };
    std::array<mv, 16> move;
    // By the key the read gives: the hop that came next last time, looked
    // at first (a guess, checked before use), as its byte offset in hops:
    // one add away, where an index would cost a multiply on every key.
    std::array<std::uint32_t, 256> next;
};
static_assert(sizeof(hop) == 1280);

// Blocks on a way at most: a way that meets no read by then (it may write
// for ever) is run as usual, and tried again later.
constexpr std::size_t hop_ways = 4096;
// The bytes of a way at most, and of all ways kept out of line.
constexpr std::size_t way_bytes = 1 << 16, far_bytes = std::size_t{4} << 20;

// A hop's tag: the run and the entry, so that one compare checks both. A
// tag is never 0, the tag of a place never used.
std::uint64_t tagof(int pos) { return std::uint64_t{gen} << 32 | static_cast<std::uint32_t>(pos); }
int entryof(std::uint64_t tag) { return static_cast<int>(static_cast<std::uint32_t>(tag)); }
// Eight places for each hop, in two buckets of four found by a hash of its
// entry and key, in a table made at the first hop and doubled whenever a
// new hop finds its places taken by hops of this run, up to most_bits
// (10 MiB). A guess
// (next) made before the table grew may point at another hop then: a
// guess is always checked, so it is only a miss.
constexpr unsigned first_bits = 6, most_bits = 13, ways = 4;
unsigned hop_bits;
hop* hops;
void* hops_mem;
unsigned victim;  // the place of four a new hop takes when all are in use
char* far;        // bytes of the hops that write more than out holds
std::size_t farn;

// By entry, in this run: the masks its hops were made with (the latest
// first: a way that depends on more bytes than the one before it does not
// hide the hops made before), and the visits to wait before a way from
// here is tried again after one could not be kept (the wait doubles each
// time). Made with the hops.
constexpr unsigned masks = 4;
struct need {
    std::array<wide, masks> mask;
    std::uint32_t gen;
    std::uint32_t wait;
    std::uint32_t dir;  // its table by key (from 1), or 0
    std::uint8_t nmask;
    std::uint8_t strikes;
};
need* needs;

// An entry whose hops depend on the key alone (AH is 0 after every read)
// also finds them in a table by key, as byte offsets in hops: there the
// batch loop looks when the guess of the hop before does not fit, so that
// a program with many read sites learns each site's keys once, not once
// for each hop that comes before. Checked before use, like a guess.
using bykey = std::array<std::uint32_t, 256>;
constexpr std::uint32_t most_dirs = 4096;  // 4 MiB
bykey* dirs;
std::uint32_t ndirs, dirsize;
std::uint64_t dirstamp;  // counts the changes to any table by key

bool keyonly(const wide& mask) { return mask.b == 0 && (mask.a & ~std::uint64_t{0xFFFF}) == 0; }

hop& guess(const hop& l, unsigned key) { return *reinterpret_cast<hop*>(reinterpret_cast<char*>(hops) + l.next[key]); }

void guessed(hop& l, unsigned key, unsigned j) { l.next[key] = static_cast<std::uint32_t>(j * sizeof(hop)); }

need& entry(int pos) {
    need& n = needs[place(pos)];
    if (n.gen != gen) n = {{}, gen, 0, 0, 0, 0};
    return n;
}

// Keeps hop j in the entry's table by key, making the table when needed.
void by_key(need& n, unsigned key, unsigned j) {
    if (!n.dir) {
        if (ndirs == most_dirs) return;
        if (ndirs == dirsize) {
            const std::uint32_t s = dirsize ? 2 * dirsize : 16;
            bykey* const p = static_cast<bykey*>(std::realloc(static_cast<void*>(dirs), s * sizeof(bykey)));
            if (!p) return;
            dirs = p;
            dirsize = s;
        }
        n.dir = ++ndirs;
        dirs[n.dir - 1].fill(0);  // every offset a place in the table (hop 0)
    }
    const std::uint32_t off = static_cast<std::uint32_t>(j * sizeof(hop));
    if (dirs[n.dir - 1][key] != off) ++dirstamp;
    dirs[n.dir - 1][key] = off;
}

void give_up(int pos) {
    need& n = entry(pos);
    n.wait = 16u << std::min<unsigned>(n.strikes, 20);
    if (n.strikes < 255) ++n.strikes;
}

// The first of the hop's four places in its first (which 0) or second
// bucket, by two parts of one hash.
unsigned slot(int pos, const wide& r, unsigned which) {
    const std::uint64_t h = (r.a * 0x9E3779B97F4A7C15u) ^ (r.b * 0xC2B2AE3D27D4EB4Fu) ^ static_cast<std::uint64_t>(pos);
    const std::uint64_t x = (h ^ h >> 31) * 0x165667B19E3779F9u;
    const std::uint64_t mask = (std::uint64_t{1} << hop_bits) - 1;
    return static_cast<unsigned>((which ? x >> (64 - 2 * hop_bits) : x >> (64 - hop_bits)) & mask) & ~(ways - 1);
}

// A place of the hop's eight that holds no hop of this run, or ~0u.
unsigned free_at(int pos, const wide& key) {
    const std::uint64_t g = std::uint64_t{gen} << 32;
    for (unsigned which = 0; which < 2; ++which) {
        const unsigned i = slot(pos, key, which);
        for (unsigned w = 0; w < ways; ++w)
            if (hops[i + w].tag < g) return i + w;
    }
    return ~0u;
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
    ++dirstamp;  // every hop moves
    hop_bits = bits;
    if (old) {  // this run's hops move to their places in the new table
        const std::uint64_t g = std::uint64_t{gen} << 32;
        for (std::size_t i = 0; i < std::size_t{1} << oldbits; ++i) {
            const hop& h = old[i];
            if (h.tag < g) continue;
            const unsigned j = free_at(entryof(h.tag), h.key);
            if (j != ~0u) hops[j] = h;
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

// The hop for key c at the entry of tag t when the guess of the hop l
// before it is not for the batch loop: the guess itself when its bytes are
// out of line, else the entry's by key, if it fits r. Becomes the guess.
hop* other(hop& l, unsigned c, std::uint64_t t, const wide& r) {
    hop& g = guess(l, c);
    if (g.tag == t && fits(g, r)) return &g;
    const need& e = needs[place(entryof(t))];
    if (e.gen != gen || !e.dir) return nullptr;
    hop& d = *reinterpret_cast<hop*>(reinterpret_cast<char*>(hops) + dirs[e.dir - 1][c]);
    if (d.tag != t || !fits(d, r)) return nullptr;
    l.next[c] = dirs[e.dir - 1][c];
    return &d;
}

void remember(need& n, const wide& mask) {
    unsigned i = 0;
    while (i < n.nmask && !(n.mask[i] == mask)) ++i;
    if (i == n.nmask && n.nmask < masks) ++n.nmask;
    for (unsigned j = std::min(i, masks - 1); j > 0; --j) n.mask[j] = n.mask[j - 1];
    n.mask[0] = mask;
}

// The bytes a way writes, taken as they leave the console (a newline on a
// terminal flushes in the middle of a way) and, at its end, from what is
// still buffered: from the count way_from on, at most way_bytes.
char* way;
std::size_t wayn;
bool wayover;
std::uint64_t way_from, way_at;  // the way's first byte, and the next byte the tap gives

void way_keep(const char* p, std::size_t n) {
    const std::uint64_t skip = way_at < way_from ? std::min<std::uint64_t>(way_from - way_at, n) : 0;
    way_at += n;
    n -= static_cast<std::size_t>(skip);
    if (wayover || n == 0) return;
    if (wayn + n > way_bytes) {
        wayover = true;
        return;
    }
    std::memcpy(way + wayn, p + skip, n);
    wayn += n;
}

// Gives the way's bytes (their number, or -1 when there are too many).
long way_end() {
    con_tap(nullptr);
    if (wayover) return -1;
    const std::uint64_t from = std::max(way_at, way_from);
    const std::uint64_t left = con_count() - from;
    if (wayn + left > way_bytes) return -1;
    if (con_since(from, way + wayn, static_cast<std::size_t>(left)) != static_cast<long>(left)) return -1;
    return static_cast<long>(wayn + left);
}

// The floor. Ways run in samples of sample ways, by hops or plainly (as
// the scan loop runs them), and the time of a way is measured for each:
// the faster runs the next samples, twice as many each time it wins again
// (up to most_stretch), then both are measured again. Whatever the image
// and the keys, hops then cost at most about one sample in a few more
// than running plainly, and a program whose hops pay (or start to, once
// learnt) keeps them.
// Time is the process's processor time, not the wall's: a way that waits
// for a slow reader of the output waits as long whichever way it runs, and
// those waits would only add noise to the choice.
double cpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
constexpr std::uint64_t sample = 4096;
constexpr unsigned most_stretch = 256;
std::uint64_t done;  // ways in this sample
bool plainly;        // this sample runs plainly
double began = -1;   // the sample began here (-1: no way from a read yet)
double by_hops;      // seconds a way, as last measured
bool won;            // plainly won the last time both were measured
unsigned stretch, left;
int phase;  // 0: measuring hops, 1: measuring plainly, 2: the faster

// Measuring plainly, it has already taken longer than a sample of hops:
// hops win, and a program with long ways is not held up by the loser.
bool behind() { return cpu() - began > by_hops * static_cast<double>(sample); }

void next_sample() {
    const double now = cpu();
    const double per = (now - began) / static_cast<double>(done);
    if (phase == 0) {
        by_hops = per;
        phase = 1;
        plainly = true;
    } else if (phase == 1) {
        const bool p = per < by_hops;
        stretch = p == won ? std::min(2 * stretch, most_stretch) : 4;
        won = p;
        left = stretch;
        phase = 2;
        plainly = p;
    } else if (--left == 0) {
        phase = 0;
        plainly = false;
    }
    done = 0;
    began = now;
}

// The register a trace line's MOV sets (it writes a constant), or -1.
int traced(int at) {
    const int op = fetch(at);
    if (op == 0xA1) return AX;
    const int m = fetch(at + 1);
    return op == 0x8B && (m & 0xC7) == 0x06 ? m >> 3 & 7 : -1;
}

// Runs the way from the state after a read to the next read, as usual,
// and keeps it as a hop when it can, following the maps of its blocks to
// learn which bytes it depends on and what becomes of each. Gives the next
// read's position (its registers in reg), or -1 when the run goes on as
// usual from the entry left in pos (the way is too long, or the run is
// over: pos < 0).
int record(int& pos, unsigned& made) {
    made = ~0u;
    const int from = pos;
    const wide fromreg = widen();
    way_from = con_count();
    way_at = way_from - con_buffered();
    wayn = 0;
    wayover = false;
    if (!way && !(way = static_cast<char*>(std::malloc(way_bytes)))) return -1;
    con_tap(way_keep);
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
    std::size_t k = 0;
    for (;; ++k) {
        const block& b = get(pos);
        if (b.kind == ev_exec && reads(b)) break;
        if (k == hop_ways) {
            way_end();
            give_up(from);
            return -1;
        }
        follow(b);
        if (b.dos) {
            const int ah = ah_after(b);
            depend(1);                                // AH: the function
            if (ah == 0x02 || ah == 0x09) depend(4);  // DL: the character, or with DH the string
            if (ah == 0x09) depend(5);
        } else if (b.kind == ev_exec) {
            const int r = traced(b.at);  // a constant into a register, and a line
            if (r >= 0) src[2u * static_cast<unsigned>(r)] = src[2u * static_cast<unsigned>(r) + 1] = 16;
        }
        bool live = false;
        pos = step(pos, live);
        if (pos < 0 || live) {  // a read on the way would make it the key's
            way_end();
            return -1;
        }
    }
    const block& b = get(pos);
    apply(b);
    follow(b);
    depend(1);  // AH: that it is a read, and which
    const long n = way_end();
    ++done;
    if (n < 0) return b.at;
    need& e = entry(from);
    remember(e, deps);
    const wide key = fromreg & deps;
    unsigned j = free_at(from, key);
    if (j == ~0u && hop_bits < most_bits && hops_make(hop_bits + 1)) j = free_at(from, key);
    if (j == ~0u) {
        ++victim;
        j = slot(from, key, victim / ways % 2) + victim % ways;
    }
    hop& h = hops[j];
    ++dirstamp;  // a byte map may hold the hop this one replaces
    const std::size_t un = static_cast<std::size_t>(n);
    if (un <= sizeof h.out) {
        std::memcpy(h.out, way, un);
        h.rtag = tagof(from);
    } else {  // out of line, while there is room
        if (farn + un > far_bytes) return b.at;
        if (!far && !(far = static_cast<char*>(std::malloc(far_bytes)))) return b.at;
        std::memcpy(far + farn, way, un);
        h.far = static_cast<std::uint32_t>(farn);
        farn += un;
        h.rtag = 0;  // the batch loop leaves it to the loop below
    }
    const wide now = widen();
    h.tag = tagof(from);
    h.then = tagof(b.at + 2);
    h.mask = deps;
    h.key = key;
    h.n = static_cast<std::uint32_t>(un);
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
    if (keyonly(deps)) by_key(e, static_cast<unsigned>(fromreg.a & 0xFF), j);
    made = j;
    return b.at;
}

// A filter's loop: one entry whose hops depend on the key alone, each
// coming back to the same entry and writing a few bytes, with the same
// bytes kept and the rest set, or moved from the key's bytes and the kept
// ones, and the next read a plain 08h. Then the registers after any run of
// its hops are those of the last hop alone, and the loop is a map from key
// to bytes, run without following the registers. Made for one entry at a
// time, again when any table by key has changed.
struct bytemap {
    std::uint64_t tag, stamp;
    bool ok;
    std::array<std::uint64_t, 256> e;  // bytes, their number in the top byte (0xFF: none)
} bm;

bool map_hop(const hop& h, std::uint64_t t, const wide& keep) {
    if (h.tag != t || h.rtag != t || h.then != t || !keyonly(h.mask) || !h.narrow || h.n > 7) return false;
    if (!(h.keep == keep) || (h.set.a >> 8 & 0xFF) != 0x08 || (h.keep.a >> 8 & 0xFF) != 0) return false;
    for (unsigned q = 0; q < h.moves; ++q) {
        const hop::mv m = h.move[q];
        if (m.toshift == 8) return false;  // AH is set, never moved
        if (m.fromshift >= 16 && !(keep.a >> m.fromshift & 1)) return false;
    }
    return true;
}

const bytemap* byte_map(std::uint64_t t, const wide& r) {
    const need& e = needs[place(entryof(t))];
    if (e.gen != gen || !e.dir) return nullptr;
    const bykey& d = dirs[e.dir - 1];
    if (bm.tag == t && bm.stamp == dirstamp) return bm.ok ? &bm : nullptr;
    auto at = [&](unsigned c) -> const hop& {
        return *reinterpret_cast<const hop*>(reinterpret_cast<const char*>(hops) + d[c]);
    };
    const hop& first = at(r.a & 0xFF);
    if (first.then != t) return nullptr;  // not a loop of one entry: not worth a look
    bm.tag = t;
    bm.stamp = dirstamp;
    unsigned good = 0;
    for (unsigned c = 0; c < 256; ++c) {
        const hop& h = at(c);
        const bool fit = map_hop(h, t, first.keep) && fits(h, wide{c, 0});
        std::uint64_t v = std::uint64_t{0xFF} << 56;
        if (fit) {
            v = std::uint64_t{h.n} << 56;
            std::memcpy(&v, h.out, h.n);  // the low bytes first: little-endian
            ++good;
        }
        bm.e[c] = v;
    }
    bm.ok = good > 0 && std::endian::native == std::endian::little;
    return bm.ok ? &bm : nullptr;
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
    if (const bytemap* f = byte_map(t, r)) {
        const unsigned char* const k0 = k;
        unsigned prev = c;
        while (k != kend && oend - o >= 8) {
            const std::uint64_t v = f->e[c];
            if (v >> 56 == 0xFF) break;
            std::memcpy(o, &v, 8);
            o += v >> 56;
            prev = c;
            c = *k++;
        }
        if (k != k0) {  // the registers after the last hop, and the key read since
            hop& h =
                *reinterpret_cast<hop*>(reinterpret_cast<char*>(hops) + dirs[needs[place(entryof(t))].dir - 1][prev]);
            wide rr = r;
            rr.a = (rr.a & ~std::uint64_t{0xFFFF}) | prev;
            r = jump(h, rr);
            r.a = (r.a & ~std::uint64_t{0xFFFF}) | c;
            l = &h;
        }
    }
    // In turns of as many keys as there is room for their bytes, however
    // many each writes: a hop's and an echo. A hop whose bytes are out of
    // line writes more: the turn then ends sooner, where the room left
    // holds the keys after it.
    constexpr std::size_t most = sizeof l->out + 1;
    for (std::size_t m;
         (m = std::min(static_cast<std::size_t>(kend - k), static_cast<std::size_t>(oend - o) / most));) {
        const unsigned char* stop = k + m;
        do {
            hop* hp = &guess(*l, c);
            if (hp->rtag != t || !fits(*hp, r)) [[unlikely]] {
                hp = other(*l, c, t, r);
                if (!hp) goto done;
            }
            hop& h = *hp;
            const char* bytes = h.out;
            if (h.n > sizeof h.out) {  // out of line: taken while the room holds them and the turn's keys after
                const std::size_t room = static_cast<std::size_t>(oend - o);
                if (room < h.n + 1) goto done;
                stop = std::min(stop, k + 1 + (room - h.n - 1) / most);
                bytes = far + h.far;
            }
            r = jump(h, r);
            if (h.n == 1)
                *o = *bytes;
            else
                std::memcpy(o, bytes, h.n);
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
    done += static_cast<std::size_t>(k - s.key);
    pos = entryof(t);
    now = r;
    last = l;
    key = c;
}

// Just after a key read that gave a key: hops from read to read while the
// reads give keys; gives the entry at which the run goes on as usual (-1:
// the run is over). The registers stay in now between hops.

// While hops do not pay, the ways run as the scan loop runs them (its
// loop guard from this entry on is the blocks' walk): from pos to just
// after the next key read, for at most budget instructions. Gives the
// position reached (-1: the run is over) and whether a key read that can
// still give a key came last.
#if defined(__GNUC__)
[[gnu::flatten]]  // parse inlined, as in the scan loop
#endif
int plain(int pos, bool& live) {
    tick();
    live = false;
    for (long n = 0; n < (1L << 20); ++n) {
        if (pos == size) return -1;
        guard(pos);
        const bool read = fetch(pos) == 0xCD && fetch(pos + 1) == 0x21 && ((reg[AX] >> 8) | 9) == 9;
        const int step = parse(pos);
        if (step == 0) {
            illegal(pos);
            return -1;
        }
        pos += step;
        if (read && !con_ended()) {
            live = true;
            return pos;
        }
    }
    return pos;
}

}  // namespace

int hopping(int pos) {
    if (!hops_ready()) return pos;
    if (began < 0) began = cpu();  // the run's first way from a read
plainly:
    while (plainly) {
        bool live;
        pos = plain(pos, live);
        if (!live) return pos;
        if (++done >= sample || (phase == 1 && done % 64 == 0 && behind())) next_sample();
    }
    wide now = widen();
    hop* last = nullptr;  // the hop that came before, and the key read since
    unsigned key = 0;
    for (;;) {
        if (done >= sample) {
            next_sample();
            if (plainly) {
                narrow(now);
                goto plainly;
            }
        }
        if (last) race(pos, now, last, key);
        unsigned hit = ~0u;
        if (last) {  // the hop that followed last time, if it fits
            const hop& h = guess(*last, key);
            if (h.tag == tagof(pos) && fits(h, now)) hit = static_cast<unsigned>(&h - hops);
        }
        need& e = entry(pos);
        for (unsigned q = 0; q < e.nmask && hit == ~0u; ++q) {
            const wide mask = e.mask[q];
            const wide k = now & mask;
            for (unsigned which = 0; which < 2 && hit == ~0u; ++which) {
                const unsigned i = slot(pos, k, which);
                for (unsigned w = 0; w < ways; ++w) {
                    const hop& h = hops[i + w];
                    if (h.tag == tagof(pos) && h.key == k && h.mask == mask) {
                        hit = i + w;
                        break;
                    }
                }
            }
        }
        if (hit != ~0u) {
            if (last) guessed(*last, key, hit);
            hop& h = hops[hit];
            if (keyonly(h.mask)) by_key(e, static_cast<unsigned>(now.a & 0xFF), hit);
            if (h.n == 1)
                con_putc(h.out[0]);
            else
                con_write(h.n <= sizeof h.out ? h.out : far + h.far, h.n);
            pos = entryof(h.then) - 2;
            now = jump(h, now);
            last = &h;
            ++done;
        } else {
            narrow(now);
            if (e.wait) {  // no way from here could be kept of late
                --e.wait;
                return pos;
            }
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

void hops_begin() {
    done = 0;
    plainly = won = false;
    phase = 0;
    stretch = 4;
    began = -1;
    farn = 0;
    ndirs = 0;
    bm.tag = 0;
}

std::size_t hops_bytes() {
    const std::size_t table = hops ? (std::size_t{1} << hop_bits) * sizeof(hop) : 0;
    return table + (needs ? span * sizeof(need) : 0) + dirsize * sizeof(bykey) + (far ? far_bytes : 0);
}

void hops_forget() {
    if (hops) std::memset(hops, 0, (std::size_t{1} << hop_bits) * sizeof(hop));
    if (needs) std::memset(needs, 0, span * sizeof(need));
    farn = 0;
}

}  // namespace xlat
