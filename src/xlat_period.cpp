// The translating engine's periodic output. Between key reads the state at
// a block entry (position and registers) decides all that follows, so once
// one comes back the output repeats with that period for ever: the period
// runs once more with its bytes kept as they go out, and those bytes are
// then written again and again without running anything.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "xlat.h"

namespace xlat {

namespace {

// The period's bytes, in a buffer grown as they come. At most cap are
// kept: of a period that writes more, its first bytes. cap is 24 MiB, less
// what the hops' tables take beyond 4 MiB, so that with the blocks the run
// stays within 32 MB.
constexpr std::size_t most = std::size_t{24} << 20;
std::size_t cap = most;
constexpr std::size_t chunk = 1 << 16;
char* lap;
std::size_t lapn, lapsize;
bool over;               // the period writes more than cap, or there is no memory for it
std::uint64_t from, at;  // the count where the period begins, and of the next byte the tap gives

bool room(std::size_t n) {
    if (n <= lapsize) return true;
    std::size_t s = lapsize ? lapsize : chunk;
    while (s < n) s *= 2;
    s = std::max(n, std::min(s, cap));
    char* const p = static_cast<char*>(std::realloc(lap, s));
    if (!p) return false;
    lap = p;
    lapsize = s;
    return true;
}

// The tap: the bytes from the count at on, of which those from from on
// are the period's.
void keep(const char* p, std::size_t n) {
    const std::uint64_t skip = at < from ? std::min<std::uint64_t>(from - at, n) : 0;
    at += n;
    p += skip;
    n -= static_cast<std::size_t>(skip);
    if (over || n == 0) return;
    if (lapn + n > cap || !room(lapn + n)) {
        over = true;
        return;
    }
    std::memcpy(lap + lapn, p, n);
    lapn += n;
}

}  // namespace

// The period's bytes are taken from the console as they leave it for
// standard output, so that what has gone out at any moment (a signal may
// end the run there) is exactly what the scan loop would have written.
// The buffer is not flushed around the lap, so that its writes keep
// falling on the same 64 KiB boundaries: the bytes still buffered at the
// end are copied from it.
// A period whose blocks write 4 KiB or more each costs a copy of its bytes
// however it runs: from the image, as its blocks write them, they come
// from a cache, where a capture of many megabytes would come from memory,
// and would take its pages too. Its blocks then run on as usual.
int repeat(int pos, long period, std::uint64_t bytes) {
    if (bytes >= std::uint64_t{4096} * static_cast<std::uint64_t>(period)) return pos;
    const int start = pos;
    const std::array<std::uint16_t, 8> was = reg;
    const std::size_t h = hops_bytes();
    cap = h > (std::size_t{4} << 20) ? std::max(2 * chunk, most - std::min(most, h - (std::size_t{4} << 20))) : most;
    lapn = 0;
    over = false;
    from = con_count();
    at = from - con_buffered();
    con_tap(keep);
    bool live = false;
    long i = 0;
    // A block writes at most a 64 KiB string and a line: the lap stops at
    // the block where its bytes could pass cap.
    for (; i < period && !over && con_count() - from + 2 * chunk <= cap; ++i) pos = step(pos, live);
    con_tap(nullptr);
    if (over) return pos;
    const std::uint64_t left = con_count() - std::max(at, from);
    if (lapn + left > cap || !room(lapn + left)) return pos;
    if (con_since(std::max(at, from), lap + lapn, left) != static_cast<long>(left)) return pos;  // never: all buffered
    lapn += left;
    const std::size_t len = lapn;
    if (i < period) {
        // The period writes more than cap: its first bytes, up to the block
        // where the lap stopped, are written from the lap each time round,
        // and the rest of its blocks run as usual from the state there.
        const int cut = pos;
        const std::array<std::uint16_t, 8> cutreg = reg;
        for (;;) {
            for (long j = i; j < period; ++j) pos = step(pos, live);
            if (pos != start || reg != was) return pos;  // never: the state came back
            con_write(lap, len);
            pos = cut;
            reg = cutreg;
        }
    }
    if (len == 0) con_idle();  // nothing is ever written or read again
    // Whole copies, so that a write call moves 64 KiB or more.
    std::size_t n = len;
    if (!room(len < chunk ? (chunk / len + 1) * len : len)) return pos;
    while (n < chunk) {
        std::memcpy(lap + n, lap, len);
        n += len;
    }
    for (;;) con_write(lap, n);
}

}  // namespace xlat
