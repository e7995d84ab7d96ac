// The translating engine's entry: blocks run from event to event, a key
// read hands over to the key hops, and Brent's cycle search over the
// states at block entries finds output that repeats.
#include <array>
#include <cstdint>

#include "console/console.h"
#include "engine/engine.h"
#include "engine/xlat/xlat.h"

using namespace xlat;

void run(int n, int mode) {
    size = n;
    if (++gen == 0) {  // after 2^32 runs in one process: forget every block and hop
        blocks_forget();
        hops_forget();
        gen = 1;
    }
    hops_begin();
    floor_begin(mode);
    // The saved state, the blocks run since it was saved, and the count at
    // which it moves on; fresh: save the state here and start over.
    int pos = 0;
    bool fresh = true;
    int seenpos = 0;
    std::array<std::uint16_t, 8> seenreg{};
    std::uint64_t seenout = 0;  // the bytes written when it was saved
    long lam = 0, power = 1;
    for (;;) {
        if (fresh) {
            seenpos = pos;
            seenreg = reg;
            seenout = con_count();
            lam = 0;
            power = 1;
            fresh = false;
        } else {
            if (pos == seenpos && reg == seenreg) {
                // Gives back only when the period is not worth capturing
                // (or there is no memory for it): the search starts over
                // from there.
                pos = repeat(pos, lam, con_count() - seenout);
                fresh = true;
                continue;
            }
            if (lam >= power) {
                seenpos = pos;
                seenreg = reg;
                seenout = con_count();
                power *= 2;
                lam = 0;
            }
        }
        bool live = false;
        long passed = 1;
        pos = step_on(pos, live, passed);
        lam += passed;
        if (live) {
            fresh = true;
            if (mode != mode_blocks) pos = hopping(pos);
        }
        if (pos < 0) return;
    }
}
