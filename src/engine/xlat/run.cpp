// The translating engine's entry: blocks run from event to event, a key
// read hands over to the key hops, and Brent's cycle search over the
// states at entries finds output that repeats.
#include "console/capture.h"
#include "console/console.h"
#include "engine/engine.h"
#include "engine/xlat/xlat.h"

using namespace xlat;

void brent::restart(int at, long lim) {
    pos = at;
    reg = ::reg;
    out = con_count();
    passed = 0;
    limit = lim;
}

void translate(int n, int mode) {
    image_size = n;
    stopper = {};      // a run ended inside a plain way may have left it armed
    if (++gen == 0) {  // after 2^32 runs in one process: forget every block and hop
        blocks_forget();
        hops_forget();
        gen = 1;
    }
    hops_begin();
    floor_begin(mode);
    int pos = 0;
    // Brent's cycle search over the states at entries, run by the plain
    // path at each entry it reaches, started afresh at the start, after a
    // key read and after a period not worth capturing: the state is saved,
    // and each entry after it is compared with it; once as many entries
    // have passed as the limit, the state there is saved instead and the
    // limit doubles.
    for (;;) {
        brent search;
        search.restart(pos, 1);
        bool live = false, found = false;
        pos = run_searching(pos, search, live, found);
        if (live && mode != mode_blocks) pos = hopping(pos);
        // Gives back only when the period is not worth capturing (or
        // there is no memory for it).
        if (found) pos = repeat(pos, search.passed, con_count() - search.out);
        if (pos < 0) return;
    }
}
