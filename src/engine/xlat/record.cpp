// Recording a key hop: the way from a read to the next runs block by block
// as usual, while the maps of its blocks tell which register bytes it
// depends on and what becomes of each, and the console keeps a copy of
// the bytes it writes.
#include <bit>
#include <cstring>

#include "console/capture.h"
#include "console/console.h"
#include "engine/xlat/hop.h"
#include "machine/dos.h"

namespace xlat {

namespace {

// The bytes of a way at most.
constexpr std::size_t way_bytes = 1 << 16;
con_capture way;

// AH once the block's map has run on reg: its function, if it ends in INT 21h.
int ah_after(const block& b) {
    const std::uint8_t s = b.map[1];  // AH: byte 1
    return s < 16 ? reg[s / 2u] >> (s % 2 * 8) & 0xFF : b.k[1];
}

// The register a trace line's MOV sets (it writes a constant), or -1.
int traced(int at) {
    const int op = fetch(at);
    if (opcodes[static_cast<unsigned>(op)].event != event_line) return -1;
    const unsigned w = op_writes(op, fetch(at + 1));
    return w ? std::countr_zero(w) : -1;
}

// What a way does to the registers, followed block by block: each byte now
// is a byte of the registers at its start (below 16) or a constant (16),
// and deps marks the bytes it has depended on.
struct follow {
    std::array<std::uint8_t, 16> src;
    wide deps{};
    follow() {
        for (unsigned i = 0; i < 16; ++i) src[i] = static_cast<std::uint8_t>(i);
    }
    void depend(unsigned byte) {
        if (src[byte] < 16) add_byte(deps, src[byte]);
    }
    void map(const block& b) {
        std::array<std::uint8_t, 16> s;
        for (unsigned i = 0; i < 16; ++i) s[i] = b.map[i] < 16 ? src[b.map[i]] : 16;
        src = s;
    }
    // The block's event, its map run: what it depends on or sets.
    void event(const block& b) {
        if (b.dos) {
            const int ah = ah_after(b);
            depend(1);                         // AH: the function
            if (dos_writes_dl(ah)) depend(4);  // DL: the character, or with DH the string
            if (ah == dos_put_string) depend(5);
        } else if (b.kind == ev_exec) {
            const int r = traced(b.at);  // a constant into a register, and a line
            if (r >= 0) src[2u * static_cast<unsigned>(r)] = src[2u * static_cast<unsigned>(r) + 1] = 16;
        }
    }
};

// The hop h for the way from `from` to the read at `at`, from what f
// followed and the registers now.
void fill(hop& h, int from, int at, const follow& f, const wide& key, std::size_t n) {
    const wide now = widen();
    h.tag = tagof(from);
    h.then = tagof(at + 2);
    h.mask = f.deps;
    h.key = key;
    h.n = static_cast<std::uint32_t>(n);
    h.keep = h.set = {};
    h.moves = 0;
    for (unsigned t = 0; t < 16; ++t) {
        if (f.src[t] == t) {
            add_byte(h.keep, t);
        } else if (f.src[t] == 16) {
            half(h.set, t) |= std::uint64_t{byteof(now, t)} << t % 8 * 8;
        } else {
            h.move[h.moves++] = {static_cast<std::uint8_t>(t / 8), static_cast<std::uint8_t>(t % 8 * 8),
                                 static_cast<std::uint8_t>(f.src[t] / 8), static_cast<std::uint8_t>(f.src[t] % 8 * 8)};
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
}

// Whether the block's event is a key read, once its map has run.
bool reads(const block& b) { return b.dos && b.kind == ev_exec && dos_reads_key(ah_after(b)); }

}  // namespace

int record(int& pos, unsigned& made) {
    made = ~0u;
    const int from = pos;
    const wide fromreg = widen();
    follow f;
    con_capture_begin(way, way_bytes);
    for (std::size_t k = 0;; ++k) {
        const block* b = get(pos);
        if (b && reads(*b)) break;
        if (!b || k == hop_ways) {  // no memory for the block, or no read in reach
            con_capture_end(way);
            give_up(from);
            return -1;
        }
        f.map(*b);
        f.event(*b);
        bool live = false;
        pos = step(pos, live);
        if (pos < 0 || live) {  // a read on the way would make it the key's
            con_capture_end(way);
            return -1;
        }
    }
    const block& b = *get(pos);
    apply(b);
    f.map(b);
    f.depend(1);  // AH: that it is a read, and which
    const long n = con_capture_end(way);
    floor_ways(1);
    if (n < 0) {  // more bytes than a hop keeps, or no memory for them
        give_up(from);
        return b.at;
    }
    const std::size_t un = static_cast<std::size_t>(n);
    long off = 0;
    if (un > sizeof(hop::out) && (off = far_room(un)) < 0) {
        give_up(from);
        return b.at;
    }
    entry_hops& e = entry(from);
    remember(e, f.deps);
    const wide key = fromreg & f.deps;
    const unsigned j = place_for(from, key);
    hop& h = hops[j];
    aim(h, b.at + 2);
    ++key_stamp;  // a byte map may hold the hop this one replaces
    if (un <= sizeof h.out) {
        if (un) std::memcpy(h.out, way.buf, un);  // a way that writes nothing may have no buffer
        h.rtag = tagof(from);
    } else {  // out of line
        std::memcpy(far + off, way.buf, un);
        h.far_at = static_cast<std::uint32_t>(off);
        h.rtag = 0;  // the batch loop leaves it to the loop after it
    }
    fill(h, from, b.at, f, key, un);
    floor_learnt();
    if (keyonly(f.deps)) by_key(e, static_cast<unsigned>(fromreg.a & 0xFF), j);
    made = j;
    return b.at;
}

}  // namespace xlat
