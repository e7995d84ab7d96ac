// The key hops' tables: the hops themselves, packed in the order they are
// made into one arena, and an index of small places to them, eight for
// each hop in two buckets of four found by a hash of entry and key; by
// entry, the masks its hops were made with and its table by key; and the
// bytes of long hops, out of line. Each is made at the first hop, from the
// heap; one that cannot be made is not asked for again until a wait that
// doubles each time, and meanwhile the ways run plainly.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/xlat/hop.h"

namespace xlat {

hop* hops;
char* far;
std::uint64_t key_stamp;

namespace {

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
backoff ready_wait, grow_wait, arena_wait, key_table_wait, far_wait;

// The index has 2^hop_bits places, from first_bits up to most_bits, and
// the arena holds at most as many hops. The index doubles when a new hop
// finds its eight places taken by hops of this run; past start_bits only
// while the floor says it pays (floor_grow), so that a program whose hops
// do not pay keeps few hops, or while it is crowded (below). A place is
// 16 bytes, so growing copies only the places (the hash they keep finds
// their new ones), never a hop: a hop stays where it was made, and every
// guess to it stays good. The arena grows by realloc, twice as large each
// time, so its pages are touched only as hops fill them, one after the
// other: sixteen hops to a page, not a page each as hops spread
// over a table by their hash would touch.
constexpr unsigned first_bits = 7, start_bits = 8, most_bits = 14, ways = 4;
static_assert(std::uint64_t{1} << most_bits == most_hops);
unsigned hop_bits;
unsigned victim;  // the place of four a new hop takes when all are in use

// A place in the index: the hop's hash, the run it was made in and its
// index in hops.
struct spot {
    std::uint64_t hash;
    std::uint32_t gen;
    std::uint32_t at;
};
static_assert(sizeof(spot) == 16);
spot* spots;

void* hops_mem;                           // the arena as allocated (hops is aligned in it)
std::uint32_t hops_room;                  // hops it has room for
std::uint32_t hops_made;                  // hops ever written there (the rest was never touched)
std::uint32_t hops_used;                  // hops of this run
constexpr std::uint32_t first_room = 32;  // 8 KiB

// The entries' hops, by entry: a number for each position (0: none yet)
// and the entries in groups of 64 by it, in the order they are first met,
// so that a program's few read sites share a page or two, where a place
// for every position would give each site a page of its own to touch. A
// group that cannot be made leaves its entries to share one (loose):
// what an entry keeps is always checked, so that only costs hops.
constexpr unsigned per_group = 64;
std::uint32_t* entry_no;
std::array<entry_hops*, span / per_group + 1> entry_groups;
std::uint32_t nentries;
entry_hops loose;

// An entry whose hops depend on the key alone (AH is 0 after every read)
// also finds them in a table by key, as byte offsets in hops: there the
// batch loop looks when the guess of the hop before does not fit, so that
// a program with many read sites learns each site's keys once, not once
// for each hop that comes before. Checked before use, like a guess. The
// same table holds the guesses of the hops that lead to the entry (a hop
// points at it); a hop whose next hops depend on more than the key has a
// table of its own. Tables come in chunks of 16 that never move, made as
// they are needed: none is copied as their number grows, and a hop keeps
// a plain pointer to its guesses.
using key_table = std::array<std::uint32_t, 256>;
constexpr std::uint32_t most_key_tables = 4096;  // by entry, 4 MiB
constexpr std::uint32_t most_own = 8192;         // a hop's own, 8 MiB
constexpr std::uint32_t chunk = 16;              // tables, 16 KiB
constexpr std::uint32_t most_tables = most_key_tables + most_own;
std::array<key_table*, most_tables / chunk> chunks;
std::uint32_t ntables;            // tables in use in this run
std::uint32_t nkey_tables, nown;  // of them, by entry and a hop's own
std::uint32_t nchunks;            // chunks made
key_table none;                   // the guesses of a hop that has none: all hop 0, never written

key_table& table_at(std::uint32_t i) { return chunks[i / chunk][i % chunk]; }

// A new table, all hop 0, or nullptr.
key_table* table_make() {
    if (ntables == most_tables) return nullptr;
    key_table*& c = chunks[ntables / chunk];
    if (!c) {
        if (!key_table_wait.ready()) return nullptr;
        c = static_cast<key_table*>(std::malloc(chunk * sizeof(key_table)));
        if (!c) {
            key_table_wait.failed();
            return nullptr;
        }
        ++nchunks;
    }
    key_table* const t = &c[ntables++ % chunk];
    t->fill(0);  // every offset a place in the table (hop 0)
    return t;
}

// The table by key of the entry pos, if it has one in this run.
key_table* keys_at(int pos) {
    const std::uint32_t no = entry_no[place(pos)];
    if (no == 0) return nullptr;
    const entry_hops& e = entry_groups[(no - 1) / per_group][(no - 1) % per_group];
    return e.gen == gen && e.keyed ? &table_at(e.keyed - 1) : nullptr;
}

// The entry's table by key, made now if it has none, or nullptr.
key_table* keys_of(entry_hops& n) {
    if (!n.keyed) {
        if (nkey_tables == most_key_tables) return nullptr;
        const std::uint32_t i = ntables;
        if (!table_make()) return nullptr;
        ++nkey_tables;
        n.keyed = i + 1;
    }
    return &table_at(n.keyed - 1);
}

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

std::uint64_t hash(int pos, const wide& r) {
    const std::uint64_t h = (r.a * 0x9E3779B97F4A7C15u) ^ (r.b * 0xC2B2AE3D27D4EB4Fu) ^ static_cast<std::uint64_t>(pos);
    return (h ^ h >> 31) * 0x165667B19E3779F9u;
}

// The first of the hop's four places in its first (which 0) or second
// bucket, by two parts of its hash x, in an index of 2^bits places.
unsigned slot(std::uint64_t x, unsigned which, unsigned bits = hop_bits) {
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    return static_cast<unsigned>((which ? x >> (64 - 2 * bits) : x >> (64 - bits)) & mask) & ~(ways - 1);
}

// A place of the hop's eight that holds no hop of this run, or ~0u.
unsigned free_at(const spot* in, std::uint64_t x, unsigned bits = hop_bits) {
    for (unsigned which = 0; which < 2; ++which) {
        const unsigned i = slot(x, which, bits);
        for (unsigned w = 0; w < ways; ++w)
            if (in[i + w].gen != gen) return i + w;
    }
    return ~0u;
}

// An index of 2^bits places, into which this run's places move.
bool index_make(unsigned bits) {
    spot* const in = static_cast<spot*>(std::calloc(std::size_t{1} << bits, sizeof(spot)));
    if (!in) return false;
    if (spots) {
        for (std::size_t i = 0; i < std::size_t{1} << hop_bits; ++i) {
            const spot& p = spots[i];
            if (p.gen != gen) continue;
            const unsigned j = free_at(in, p.hash, bits);
            if (j != ~0u) in[j] = p;  // else its hop stays, found by guesses only
        }
        std::free(spots);
    }
    spots = in;
    hop_bits = bits;
    return true;
}

// Room in the arena for n hops, aligned to their size's alignment. A new
// block may be aligned otherwise than the old one: the hops then move.
bool arena_make(std::uint32_t n) {
    const std::size_t shift =
        hops ? static_cast<std::size_t>(reinterpret_cast<char*>(hops) - static_cast<char*>(hops_mem)) : 0;
    void* const mem = std::realloc(hops_mem, std::size_t{n} * sizeof(hop) + alignof(hop));
    if (!mem) return false;
    char* const base = static_cast<char*>(mem);
    const std::size_t to = (alignof(hop) - reinterpret_cast<std::uintptr_t>(base) % alignof(hop)) % alignof(hop);
    if (to != shift && hops_made) std::memmove(base + to, base + shift, std::size_t{hops_made} * sizeof(hop));
    hops_mem = mem;
    hops = reinterpret_cast<hop*>(base + to);
    hops_room = n;
    return true;
}

// A hop of this run's own in the arena, or ~0u when it is full and cannot
// grow. One never written before is zeroed: its guesses are then all
// hop 0, and every guess anywhere points at a hop written once.
unsigned arena_next() {
    if (hops_used == hops_room) {
        if (hops_room >= std::uint32_t{1} << hop_bits || !arena_wait.ready()) return ~0u;
        if (!arena_make(std::min(2 * hops_room, std::uint32_t{1} << hop_bits))) {
            arena_wait.failed();
            return ~0u;
        }
    }
    if (hops_used == hops_made) {
        std::memset(static_cast<void*>(&hops[hops_made]), 0, sizeof(hop));
        ++hops_made;
    }
    return hops_used++;
}

}  // namespace

bool hops_ready() {
    if (entry_no && spots && hops) [[likely]]
        return true;
    if (!ready_wait.ready()) return false;
    if (!entry_no) entry_no = static_cast<std::uint32_t*>(std::calloc(span, sizeof(std::uint32_t)));
    if (entry_no && (spots || index_make(first_bits)) && (hops || arena_make(first_room))) return true;
    ready_wait.failed();
    return false;
}

entry_hops& entry(int pos) {
    std::uint32_t& no = entry_no[place(pos)];
    if (no == 0) {
        const std::uint32_t b = nentries / per_group;
        if (!entry_groups[b]) entry_groups[b] = static_cast<entry_hops*>(std::calloc(per_group, sizeof(entry_hops)));
        if (!entry_groups[b]) {
            if (loose.gen != gen) loose = {{}, gen, 0, 0, 0, 0};
            return loose;
        }
        no = ++nentries;
    }
    entry_hops& n = entry_groups[(no - 1) / per_group][(no - 1) % per_group];
    if (n.gen != gen) n = {{}, gen, 0, 0, 0, 0};
    return n;
}

const key_table* by_key_of(int pos) { return keys_at(pos); }

void by_key(entry_hops& n, unsigned key, unsigned j) {
    const bool made = j == fresh;
    fresh = ~0u;
    key_table* const d = keys_of(n);
    if (!d) return;
    const std::uint32_t off = offset_of(j), was = (*d)[key];
    if (was != off) ++key_stamp;
    if (was == 0) {
        ++seen;
    } else if (made && was != off) {
        ++back;
        ++came;
    }
    (*d)[key] = off;
}

void link(hop& l, unsigned c, unsigned j) {
    if (!l.own) {
        entry_hops& e = entry(entryof(l.then));
        if (keyonly(hops[j].mask)) {  // found by key: its entry's table holds it
            if (key_table* d = keys_of(e)) l.next = d->data();
            return;
        }
        if (nown == most_own) return;
        key_table* const t = table_make();
        if (!t) return;
        ++nown;
        std::memcpy(t->data(), l.next, sizeof *t);  // what the hop guessed so far
        l.next = t->data();
        l.own = true;
    }
    l.next[c] = offset_of(j);
}

void aim(hop& h, int pos) {
    if (h.own && static_cast<std::uint32_t>(h.tag >> 32) == gen) return;  // its own guesses stay its own
    h.own = false;
    key_table* const d = keys_at(pos);
    h.next = d ? d->data() : none.data();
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
        const std::uint64_t x = hash(pos, k);
        for (unsigned which = 0; which < 2; ++which) {
            const unsigned i = slot(x, which);
            for (unsigned w = 0; w < ways; ++w) {
                const spot& p = spots[i + w];
                if (p.hash != x || p.gen != gen) continue;
                const hop& h = hops[p.at];
                if (h.tag == t && h.key == k && h.mask == mask) return p.at;
            }
        }
    }
    return ~0u;
}

hop* fallback(hop& l, unsigned c, std::uint64_t t, const wide& r) {
    hop& g = guess(l, c);
    if (g.tag == t && fits(g, r)) return &g;
    key_table* const d = keys_at(entryof(t));
    if (!d) return nullptr;
    hop& h = at_offset((*d)[c]);
    if (h.tag != t || !fits(h, r)) return nullptr;
    if (l.own)
        l.next[c] = (*d)[c];
    else
        l.next = d->data();  // the entry's table: its guesses from now on
    return &h;
}

unsigned place_for(int pos, const wide& key) {
    const std::uint64_t x = hash(pos, key);
    unsigned p = free_at(spots, x);
    if (p == ~0u && hop_bits < most_bits && (hop_bits < start_bits || crowded || floor_grow()) && grow_wait.ready()) {
        if (index_make(hop_bits + 1)) {
            crowded = false;
            evicted = came = 0;
            p = free_at(spots, x);
        } else {
            grow_wait.failed();
        }
    }
    if (p != ~0u) {
        const unsigned j = arena_next();
        if (j != ~0u) {
            spots[p] = {x, gen, j};
            return fresh = j;
        }
    }
    if (++evicted == stretch) {
        crowded = 2 * came >= evicted && floor_fits(most_hops);
        evicted = came = 0;
    }
    // The hop of a place of this run among the eight is put out; with no
    // room in the arena and none of them in use, any hop of this run is.
    ++victim;
    p = slot(x, victim / ways % 2) + victim % ways;
    const unsigned j = spots[p].gen == gen ? spots[p].at : victim % hops_used;
    spots[p] = {x, gen, j};
    return fresh = j;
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
    hops_used = 0;
    far_used = 0;
    ntables = nkey_tables = nown = 0;
    evicted = came = 0;
    crowded = false;
    seen = back = 0;
    fresh = ~0u;
    ready_wait = grow_wait = arena_wait = key_table_wait = far_wait = {};
}

std::size_t hops_bytes() {
    const std::size_t table =
        (spots ? (std::size_t{1} << hop_bits) * sizeof(spot) : 0) + std::size_t{hops_room} * sizeof(hop);
    const std::size_t entries = (entry_no ? span * sizeof(std::uint32_t) : 0) +
                                (nentries + per_group - 1) / per_group * per_group * sizeof(entry_hops);
    return table + entries + nchunks * chunk * sizeof(key_table) + (far ? far_size : 0);
}

void hops_forget() {
    if (spots) std::memset(static_cast<void*>(spots), 0, (std::size_t{1} << hop_bits) * sizeof(spot));
    if (hops) std::memset(static_cast<void*>(hops), 0, std::size_t{hops_made} * sizeof(hop));
    for (entry_hops* b : entry_groups)
        if (b) std::memset(static_cast<void*>(b), 0, per_group * sizeof(entry_hops));
    loose = {};
    far_used = 0;
}

}  // namespace xlat
