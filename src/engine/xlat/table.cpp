// The key hops' tables: the hops themselves, in two buckets of four places
// each found by a hash of entry and key; by entry, the masks its hops were
// made with and its table by key; and the bytes of long hops, out of line.
// Each is made at the first hop, from the heap; one that cannot be made is
// not asked for again until a wait that doubles each time, and meanwhile
// the ways run plainly.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/xlat/hop.h"

namespace xlat {

hop* hops;
char* far;
std::uint64_t key_stamp;

namespace {

// The table holds 2^hop_bits hops, from first_bits (160 KiB, past what
// the heap zeroes by hand, so that its pages are touched only as hops
// fill them) up to most_bits (10 MiB). It doubles when a new hop finds its
// eight places taken by hops of this run; past start_bits (320 KiB) only
// while the floor says it pays (floor_grow), so that a program whose hops
// do not pay keeps a small table, or while it is crowded (below). A guess
// (next) made before the table grew may point at another hop then: a guess
// is always checked, so it is only a miss.
constexpr unsigned first_bits = 7, start_bits = 8, most_bits = 13, ways = 4;
static_assert(std::uint64_t{1} << most_bits == most_hops);
unsigned hop_bits;
void* hops_mem;
unsigned victim;  // the place of four a new hop takes when all are in use

entry_hops* by_entry;

// An entry whose hops depend on the key alone (AH is 0 after every read)
// also finds them in a table by key, as byte offsets in hops: there the
// batch loop looks when the guess of the hop before does not fit, so that
// a program with many read sites learns each site's keys once, not once
// for each hop that comes before. Checked before use, like a guess.
using key_table = std::array<std::uint32_t, 256>;
constexpr std::uint32_t most_key_tables = 4096;  // 4 MiB
key_table* key_tables;
std::uint32_t nkey_tables, key_tables_room;

// What the tables by key tell of the ways that depend on the key alone:
// a new hop whose key its entry's table already holds comes back, a way
// the hop table held once and put out for another. When at least half the
// new hops of a stretch of evictions come back, the table is too small for
// ways that come back, which a larger one would keep: it is crowded, and
// may grow past start_bits, as long as the floor finds that the ways would
// fit in the largest table. Where ways do not come back (random keys, ways that
// depend on two keys, thousands of read sites) it stays small.
constexpr std::uint32_t stretch = 64;
std::uint32_t evicted, came;  // in this stretch
bool crowded;
std::uint64_t seen, back;  // in this run: ways found by key, new hops that came back
unsigned fresh = ~0u;      // the place just given to a new hop

// The bytes of all hops kept out of line, in one buffer made at the first.
constexpr std::size_t far_size = std::size_t{4} << 20;
std::size_t far_used;

// After an allocation failed: the uses to wait before it is tried again.
struct backoff {
    std::uint32_t wait, strikes;
    bool ready() {
        if (wait == 0) return true;
        --wait;
        return false;
    }
    void failed() {
        wait = 16u << std::min<std::uint32_t>(strikes, 20);
        ++strikes;
    }
};
backoff ready_wait, grow_wait, key_table_wait, far_wait;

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

// A zeroed table of 2^bits hops, aligned to their size's alignment, into
// which this run's hops move.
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
    ++key_stamp;  // every hop moves
    hop_bits = bits;
    if (old) {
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

}  // namespace

bool hops_ready() {
    if (by_entry && hops) [[likely]]
        return true;
    if (!ready_wait.ready()) return false;
    if (!by_entry) by_entry = static_cast<entry_hops*>(std::calloc(span, sizeof(entry_hops)));
    if (by_entry && (hops || hops_make(first_bits))) return true;
    ready_wait.failed();
    return false;
}

entry_hops& entry(int pos) {
    entry_hops& n = by_entry[place(pos)];
    if (n.gen != gen) n = {{}, gen, 0, 0, 0, 0};
    return n;
}

const key_table* by_key_of(int pos) {
    const entry_hops& e = by_entry[place(pos)];
    return e.gen == gen && e.keyed ? &key_tables[e.keyed - 1] : nullptr;
}

void by_key(entry_hops& n, unsigned key, unsigned j) {
    const bool made = j == fresh;
    fresh = ~0u;
    if (!n.keyed) {
        if (nkey_tables == most_key_tables) return;
        if (nkey_tables == key_tables_room) {
            if (!key_table_wait.ready()) return;
            const std::uint32_t s = key_tables_room ? 2 * key_tables_room : 16;
            key_table* const p =
                static_cast<key_table*>(std::realloc(static_cast<void*>(key_tables), s * sizeof(key_table)));
            if (!p) {
                key_table_wait.failed();
                return;
            }
            key_tables = p;
            key_tables_room = s;
        }
        n.keyed = ++nkey_tables;
        key_tables[n.keyed - 1].fill(0);  // every offset a place in the table (hop 0)
    }
    const std::uint32_t off = offset_of(j), was = key_tables[n.keyed - 1][key];
    if (was != off) ++key_stamp;
    if (was == 0) {
        ++seen;
    } else if (made && was != off) {
        ++back;
        ++came;
    }
    key_tables[n.keyed - 1][key] = off;
}

void give_up(int pos) {
    entry_hops& n = entry(pos);
    n.wait = 16u << std::min<unsigned>(n.strikes, 20);
    if (n.strikes < 255) ++n.strikes;
}

unsigned find(int pos, const entry_hops& e, const wide& now) {
    const std::uint64_t t = tagof(pos);
    for (unsigned q = 0; q < e.nmask; ++q) {
        const wide mask = e.mask[q];
        const wide k = now & mask;
        for (unsigned which = 0; which < 2; ++which) {
            const unsigned i = slot(pos, k, which);
            for (unsigned w = 0; w < ways; ++w) {
                const hop& h = hops[i + w];
                if (h.tag == t && h.key == k && h.mask == mask) return i + w;
            }
        }
    }
    return ~0u;
}

hop* fallback(hop& l, unsigned c, std::uint64_t t, const wide& r) {
    hop& g = guess(l, c);
    if (g.tag == t && fits(g, r)) return &g;
    const key_table* d = by_key_of(entryof(t));
    if (!d) return nullptr;
    hop& h = at_offset((*d)[c]);
    if (h.tag != t || !fits(h, r)) return nullptr;
    l.next[c] = (*d)[c];
    return &h;
}

unsigned place_for(int pos, const wide& key) {
    unsigned j = free_at(pos, key);
    if (j != ~0u) return fresh = j;
    if (hop_bits < most_bits && (hop_bits < start_bits || crowded || floor_grow()) && grow_wait.ready()) {
        if (hops_make(hop_bits + 1)) {
            crowded = false;
            evicted = came = 0;
            j = free_at(pos, key);
            if (j != ~0u) return fresh = j;
        } else {
            grow_wait.failed();
        }
    }
    if (++evicted == stretch) {
        crowded = 2 * came >= evicted && floor_fits(most_hops);
        evicted = came = 0;
    }
    ++victim;
    return fresh = slot(pos, key, victim / ways % 2) + victim % ways;
}

std::uint64_t hops_seen() { return seen; }
std::uint64_t hops_back() { return back; }

void remember(entry_hops& n, const wide& mask) {
    unsigned i = 0;
    while (i < n.nmask && !(n.mask[i] == mask)) ++i;
    if (i == n.nmask && n.nmask < masks) ++n.nmask;
    for (unsigned j = std::min(i, masks - 1); j > 0; --j) n.mask[j] = n.mask[j - 1];
    n.mask[0] = mask;
}

long far_room(std::size_t n) {
    if (far_used + n > far_size) return -1;
    if (!far) {
        if (!far_wait.ready()) return -1;
        far = static_cast<char*>(std::malloc(far_size));
        if (!far) {
            far_wait.failed();
            return -1;
        }
    }
    const long at = static_cast<long>(far_used);
    far_used += n;
    return at;
}

void hops_begin() {
    far_used = 0;
    nkey_tables = 0;
    evicted = came = 0;
    crowded = false;
    seen = back = 0;
    fresh = ~0u;
    ready_wait = grow_wait = key_table_wait = far_wait = {};
}

std::size_t hops_bytes() {
    const std::size_t table = hops ? (std::size_t{1} << hop_bits) * sizeof(hop) : 0;
    return table + (by_entry ? span * sizeof(entry_hops) : 0) + key_tables_room * sizeof(key_table) +
           (far ? far_size : 0);
}

void hops_forget() {
    if (hops) std::memset(hops, 0, (std::size_t{1} << hop_bits) * sizeof(hop));
    if (by_entry) std::memset(by_entry, 0, span * sizeof(entry_hops));
    far_used = 0;
}

}  // namespace xlat
