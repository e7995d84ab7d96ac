// The key hops' batch loop: from a read to the next, a way that has run
// before is a lookup, a copy of its bytes, a map of the registers and the
// read. While keys are read ahead from a file or pipe, the common case
// runs without a call per key, straight into the output buffer.
#include <algorithm>
#include <bit>
#include <cstring>

#include "console/capture.h"
#include "console/console.h"
#include "engine/engine.h"
#include "engine/xlat/hop.h"
#include "machine/dos.h"

namespace xlat {

namespace {

// The batch loop's state between hops: the entry (just after a read), the
// registers, the hop that came before (nullptr: none) and the key read
// since.
struct cursor {
    int pos;
    wide now;
    hop* last;
    unsigned key;
};

// A filter's loop: one entry whose hops depend on the key alone, each
// coming back to the same entry and writing a few bytes, with the same
// bytes kept and the rest set, or moved from the key's bytes and the kept
// ones, and the next read 01h or 08h, the same for every key. Then the
// registers after any run of its hops are those of the last hop alone, and
// the loop is a map from key to bytes (01h's echo of the next key among
// them, as the last byte), run without following the registers. Made for
// one entry at a time, again when any table by key has changed.
struct bytemap {
    std::uint64_t tag, stamp;
    bool ok;
    bool echo;                         // the reads are 01h: each key is shown after its bytes
    std::array<std::uint64_t, 256> e;  // bytes, their number in the top byte (0xFF: none)
} bm;

bool map_hop(const hop& h, std::uint64_t t, const wide& keep, unsigned ah) {
    if (h.tag != t || h.rtag != t || h.then != t || !keyonly(h.mask) || !h.narrow || h.n > 7) return false;
    if (!(h.keep == keep) || (h.set.a >> 8 & 0xFF) != ah || (h.keep.a >> 8 & 0xFF) != 0) return false;
    for (unsigned q = 0; q < h.moves; ++q) {
        const hop::mv m = h.move[q];
        if (m.toshift == 8) return false;  // AH is set, never moved
        if (m.fromshift >= 16 && !(keep.a >> m.fromshift & 1)) return false;
    }
    return true;
}

const bytemap* byte_map(std::uint64_t t, const wide& r) {
    const auto* d = by_key_of(entryof(t));
    if (!d) return nullptr;
    if (bm.tag == t && bm.stamp == key_stamp) return bm.ok ? &bm : nullptr;
    const hop& first = at_offset((*d)[r.a & 0xFF]);
    if (first.then != t) return nullptr;  // not a loop of one entry: not worth a look
    const unsigned ah = static_cast<unsigned>(first.set.a >> 8 & 0xFF);
    bm.tag = t;
    bm.stamp = key_stamp;
    bm.echo = ah == dos_read_echo;
    unsigned good = 0;
    for (unsigned c = 0; c < 256; ++c) {
        const hop& h = at_offset((*d)[c]);
        const bool fit = dos_reads_key(static_cast<int>(ah)) && map_hop(h, t, first.keep, ah) && fits(h, wide{c, 0});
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

// The keys of a filter whose reads do not show them, by its byte map: a
// key writes at most 7 bytes (in an 8-byte store), so the keys up to stop
// fit in the room without a look at it per key. Out of line and aligned
// to a cache line, so that where its loop falls in the lines does not
// move with the code around it: the same loop was seen to run at 7.6 and
// at 12.2 ms on 10 MB of keys as a change elsewhere moved it by 16 bytes.
// Its pointers and keys are copied in and out, to stay in registers.
#if defined(__GNUC__)
[[gnu::noinline, gnu::aligned(64)]]
#endif
void map_keys(const bytemap& f, const unsigned char*& keys, const unsigned char* kend, char*& out, const char* oend,
              unsigned& prev, unsigned& cur) {
    const unsigned char* k = keys;
    char* o = out;
    unsigned p = prev, c = cur;
    for (bool miss = false; !miss && k != kend && oend - o >= 8;) {
        const unsigned char* const stop = k + std::min<std::ptrdiff_t>(kend - k, (oend - o - 8) / 7 + 1);
        while (k != stop) {
            const std::uint64_t v = f.e[c];
            if (v >> 56 == 0xFF) {
                miss = true;
                break;
            }
            std::memcpy(o, &v, 8);
            o += v >> 56;
            p = c;
            c = *k++;
        }
    }
    keys = k;
    out = o;
    prev = p;
    cur = c;
}

// Runs the entry of a filter's loop as its byte map while the keys read
// ahead and the room last: an 8-byte copy and one load per key (for keys
// that 01h only shows, a copy of the keys themselves). Makes the
// registers once, from the last hop, when it leaves (a key with no hop, or
// no room).
template <bool echo>
void by_map(cursor& s, const bytemap& f, const unsigned char*& k, const unsigned char* kend, char*& o,
            const char* oend) {
    const unsigned char* const k0 = k;
    unsigned prev = s.key, c = s.key;
    if constexpr (!echo) map_keys(f, k, kend, o, oend, prev, c);
    while (echo && k != kend && oend - o >= 9) {
        const std::uint64_t v = f.e[c];
        if (v >> 56 == 0xFF) break;
        if (echo && v >> 56 == 0) {
            // Keys whose ways write nothing show only themselves: a run of
            // them is copied whole, up to and with the first key whose way
            // writes (or has no hop), which its read shows.
            const unsigned char* p = k;
            const unsigned char* const stop = k + std::min(kend - k, oend - o - 8);
            while (p != stop && f.e[*p] >> 56 == 0) ++p;
            if (p != stop) ++p;
            const std::size_t n = static_cast<std::size_t>(p - k);
            std::memcpy(o, k, n);
            o += n;
            prev = n >= 2 ? k[n - 2] : c;
            c = k[n - 1];
            k = p;
            continue;
        }
        std::memcpy(o, &v, 8);
        o += v >> 56;
        prev = c;
        c = *k++;
        if (echo) *o++ = static_cast<char>(c);  // 01h shows the key
    }
    if (k == k0) return;
    hop& h = at_offset((*by_key_of(s.pos))[prev]);
    s.now = with_ax(jump(h, with_ax(s.now, prev)), c);
    s.last = &h;
    s.key = c;
}

// The most bytes a key gives in the batch loop: a hop's and an echo.
constexpr std::size_t most_per_key = sizeof(hop::out) + 1;

// Keys in turns, each of as many keys as there is room for their bytes
// however many each writes, so that no key asks for room: while the
// guessed hop (or the entry's by key) fits, runs it and takes the next
// key, as the loop in hop_on would. A hop whose bytes are out of line
// writes more: the turn then ends sooner, where the room left holds the
// keys after it. Stops at the first hop it cannot run, or when there is
// no key or no room left.
void turns(cursor& s, const unsigned char*& k, const unsigned char* kend, char*& o, const char* oend) {
    std::uint64_t t = tagof(s.pos);
    wide r = s.now;
    hop* l = s.last;
    unsigned c = s.key;
    const unsigned char* stop = k;  // the end of this turn
    for (;;) {
        if (k == stop) {  // a new turn
            stop = k + std::min(static_cast<std::size_t>(kend - k), static_cast<std::size_t>(oend - o) / most_per_key);
            if (k == stop) break;
        }
        hop* hp = &guess(*l, c);
        if (hp->rtag != t || !fits(*hp, r)) [[unlikely]] {
            hp = fallback(*l, c, t, r);
            if (!hp) break;
        }
        const hop& h = *hp;
        const char* bytes = h.out;
        if (h.n > sizeof h.out) {  // out of line: taken while the room holds them and the turn's keys after
            const std::size_t room = static_cast<std::size_t>(oend - o);
            if (room < h.n + 1) break;
            stop = std::min(stop, k + 1 + (room - h.n - 1) / most_per_key);
            bytes = far + h.far_at;
        }
        r = jump(h, r);
        if (h.n == 1)
            *o = *bytes;
        else
            std::memcpy(o, bytes, h.n);
        o += h.n;
        c = *k++;
        if (ah_of(r) == dos_read_echo) *o++ = static_cast<char>(c);  // 01h shows the key
        r = with_ax(r, c);
        t = h.then;
        l = hp;
    }
    s.pos = entryof(t);
    s.now = r;
    s.last = l;
    s.key = c;
}

// The common case, without a call per key, on the keys read ahead and the
// room in the output buffer; the keys and bytes it used are handed to the
// console when it stops.
void race(cursor& s) {
    const con_span span = con_batch();
    const unsigned char* k = span.key;
    const unsigned char* const kend = k + span.keys;
    char* o = span.out;
    char* const oend = o + span.room;
    if (const bytemap* f = byte_map(tagof(s.pos), s.now)) {
        if (f->echo)
            by_map<true>(s, *f, k, kend, o, oend);
        else
            by_map<false>(s, *f, k, kend, o, oend);
    }
    turns(s, k, kend, o, oend);
    con_done(static_cast<std::size_t>(k - span.key), static_cast<std::size_t>(o - span.out));
    floor_ways(static_cast<std::size_t>(k - span.key));
}

// The way from the entry s.pos, by a hop or (when none fits) by recording
// one, up to the next read; then the read. Gives false when the run goes
// on as usual from s.pos (the way could not be kept, the input has ended,
// or the run is over: s.pos < 0), with the registers in reg.
bool hop_on(cursor& s) {
    if (s.last) race(s);
    unsigned hit = ~0u;
    if (s.last) {  // the hop that followed last time, if it fits
        const hop& h = guess(*s.last, s.key);
        if (h.tag == tagof(s.pos) && fits(h, s.now)) hit = static_cast<unsigned>(&h - hops);
    }
    entry_hops& e = entry(s.pos);
    if (hit == ~0u) hit = find(s.pos, e, s.now);
    if (hit != ~0u) {
        if (s.last) link(*s.last, s.key, hit);
        hop& h = hops[hit];
        if (keyonly(h.mask)) by_key(e, static_cast<unsigned>(s.now.a & 0xFF), hit);
        if (h.n == 1)
            con_putc(h.out[0]);
        else
            con_write(h.n <= sizeof h.out ? h.out : far + h.far_at, h.n);
        s.pos = entryof(h.then) - 2;
        s.now = jump(h, s.now);
        s.last = &h;
        floor_ways(1);
    } else {
        narrow(s.now);
        if (e.wait) {  // no way from here could be kept of late: plainly, to just after the read
            --e.wait;
            bool live;
            long ways = 1;
            s.pos = plain(s.pos, live, ways);
            floor_ways(1);
            s.now = widen();
            s.last = nullptr;
            return live;
        }
        const std::ptrdiff_t li = s.last ? s.last - hops : -1;  // the table may grow
        unsigned made;
        const int at = record(s.pos, made);
        if (at < 0) return false;
        if (li >= 0 && made != ~0u) link(hops[li], s.key, made);
        s.last = made != ~0u ? &hops[made] : nullptr;
        s.pos = at;
        s.now = widen();
    }
    // The read, as its INT 21h runs it: a key already read ahead is taken
    // at once, any other read goes through DOS.
    s.pos += 2;
    if (const int c = con_ahead(); c >= 0) {
        con_poll();
        s.now = with_ax(s.now, dos_take_key(static_cast<int>(ah_of(s.now)), c));
        s.key = static_cast<unsigned>(c);
        return true;
    }
    narrow(s.now);
    interrupt(0x21);
    if (con_ended()) return false;
    s.now = widen();
    s.last = nullptr;
    return true;
}

}  // namespace

int hopping(int pos) {
    floor_start();
    for (;;) {
        // Plainly, while the floor says so or there are no tables.
        while (floor_plain() || !hops_ready()) {
            bool live;
            long ways = floor_chunk();
            pos = plain(pos, live, ways);
            floor_ways(static_cast<std::uint64_t>(ways));
            if (!live) return pos;
            if (floor_due()) floor_next();
        }
        // By hops, until the floor says plainly.
        cursor s{pos, widen(), nullptr, 0};
        for (;;) {
            if (floor_due()) {
                floor_next();
                if (floor_plain()) break;
            }
            if (!hop_on(s)) return s.pos;  // reg holds the run's registers
        }
        narrow(s.now);
        pos = s.pos;
    }
}

}  // namespace xlat
