// The translating engine's entry: blocks run from event to event, a key
// read hands over to the key hops, and Brent's cycle search over the
// states at block entries finds output that repeats.
#include <array>
#include <cstdint>

#include "console/capture.h"
#include "console/console.h"
#include "engine/engine.h"
#include "engine/xlat/xlat.h"

using namespace xlat;

namespace {

// A state at a block entry, with the bytes written by then.
struct saved {
    int pos;
    std::array<std::uint16_t, 8> reg;
    std::uint64_t out;
};

saved save(int pos) { return {pos, reg, con_count()}; }

}  // namespace

void translate(int n, int mode) {
    image_size = n;
    if (++gen == 0) {  // after 2^32 runs in one process: forget every block and hop
        blocks_forget();
        hops_forget();
        gen = 1;
    }
    hops_begin();
    floor_begin(mode);
    int pos = 0;
    // Brent's cycle search, started afresh at the start, after a key read
    // and after a period not worth capturing: the state is saved, and each
    // entry after it is compared with it; once as many entries have passed
    // as the limit, the state there is saved instead and the limit doubles.
    for (;;) {
        saved was = save(pos);
        long passed = 0, limit = 1;  // entries since was
        for (;;) {
            bool live = false;
            long entries = 1;
            pos = step_on(pos, live, entries);
            passed += entries;
            if (live && mode != mode_blocks) pos = hopping(pos);
            if (pos < 0) return;
            if (live || entries == 0) break;  // a key read, or no memory for blocks
            if (pos == was.pos && reg == was.reg) {
                // Gives back only when the period is not worth capturing
                // (or there is no memory for it).
                pos = repeat(pos, passed, con_count() - was.out);
                if (pos < 0) return;
                break;
            }
            if (passed >= limit) {
                was = save(pos);
                limit *= 2;
                passed = 0;
            }
        }
    }
}
