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

#include "console/capture.h"
#include "console/console.h"
#include "engine/xlat/xlat.h"

namespace xlat {

namespace {

// The period's bytes, kept as they leave the console: at most most, less
// what the hops' tables take beyond 4 MiB, so that with the blocks the run
// stays within 32 MB. Of a period that writes more, its first bytes.
constexpr std::size_t most = std::size_t{24} << 20;
constexpr std::size_t chunk = 1 << 16;
con_capture lap;
// A period of a megabyte or more is written again from a tape, its strings
// from the image itself, as long as they are long enough (256 bytes a span
// on average) and the bytes it copies few: the capture's copy would come
// from memory, not from a cache, and would take its pages too.
constexpr std::uint64_t tape_from = std::uint64_t{1} << 20;
constexpr std::uint64_t tape_span = 256;
constexpr std::size_t tape_copied = std::size_t{256} << 10;
constexpr std::uint64_t tape_most = 1 << 18;  // spans: 6 MiB of them
con_tape tape;
// After a capture found no memory: the periods to run on before another.
std::uint32_t lap_wait, lap_strikes;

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
    bool live = false;  // a key read on the way only ends the stretch: the search starts there
    if (lap_wait) {
        --lap_wait;
        return run_plainly(pos, short_budget, live);
    }
    const int start = pos;
    const std::array<std::uint16_t, 8> was = reg;
    if (bytes >= tape_from) {
        con_tape_begin(tape, static_cast<std::size_t>(std::min(bytes / tape_span + 1, tape_most)), tape_copied);
        for (long i = 0; i < period; ++i) pos = step(pos, live);
        const bool kept = con_tape_end(tape);
        if (pos != start || reg != was) return pos;  // never: the state came back
        if (kept)
            for (;;) con_tape_play(tape);
        // else the period's bytes are captured in the next lap, as usual
    }
    const std::size_t h = hops_bytes();
    const std::size_t cap =
        h > (std::size_t{4} << 20) ? std::max(2 * chunk, most - std::min(most, h - (std::size_t{4} << 20))) : most;
    con_capture_begin(lap, cap);
    long i = 0;
    // A block writes at most a 64 KiB string and a line: the lap stops at
    // the block where its bytes could pass cap.
    for (; i < period && !lap.over && con_count() - lap.from + 2 * chunk <= cap; ++i) pos = step(pos, live);
    const long got = con_capture_end(lap);
    if (got < 0) {  // no memory for it
        lap_wait = 16u << std::min<std::uint32_t>(lap_strikes++, 20);
        return run_plainly(pos, short_budget, live);
    }
    const std::size_t len = static_cast<std::size_t>(got);
    if (i < period) {
        // The period writes more than cap: its first bytes, up to the block
        // where the lap stopped, are written from the lap each time round,
        // and the rest of its blocks run as usual from the state there.
        const int cut = pos;
        const std::array<std::uint16_t, 8> cutreg = reg;
        for (;;) {
            for (long j = i; j < period; ++j) pos = step(pos, live);
            if (pos != start || reg != was) return pos;  // never: the state came back
            con_write(lap.buf, len);
            pos = cut;
            reg = cutreg;
        }
    }
    if (len == 0) con_idle();  // nothing is ever written or read again
    // Whole copies, so that a write call moves 64 KiB or more; with no
    // memory for more, as many as the capture's buffer holds (at least 64
    // KiB, or the one period), which still writes without running a block.
    const std::size_t want = len < chunk ? (chunk / len + 1) * len : len;
    const std::size_t room = con_capture_room(lap, want) ? want : lap.size / len * len;
    std::size_t n = len;
    while (n < chunk && n + len <= room) {
        std::memcpy(lap.buf + n, lap.buf, len);
        n += len;
    }
    for (;;) con_write(lap.buf, n);
}

}  // namespace xlat
