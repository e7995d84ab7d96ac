// The floor: hops do not pay for every program (thousands of read sites
// whose hops do not fit, ways that depend on two keys, keys in random
// order that miss every cache), so ways from read to read run in samples,
// by hops or plainly (as the scan loop runs them), and the time of a way
// is measured for each.
// A run starts plainly. Hops are tried only with what the run can spare:
// tries may lose at most 1/32 of the run's time so far, all tries
// together, so learning that does not pay costs a short run nothing and
// a long one a few per cent. A try ends once it has lost what was left to
// lose (or after its sample); then the plain path is measured again, and
// the faster runs on: hops that win run samples twice as many each time
// they win again (up to most_stretch) between measures, and a plain path
// that wins is tried against hops again as soon as there is time to
// spare. What a try learnt stays, so each try starts where the last one
// stopped, and a program whose hops pay is on them within a few
// milliseconds.
// Time is the process's processor time, not the wall's: a way that waits
// for a slow reader of the output waits as long whichever way it runs, and
// those waits would only add noise to the choice.
#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>

#include "engine/engine.h"
#include "engine/xlat/hop.h"

namespace xlat {

namespace {

double cpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
constexpr std::uint64_t least_sample = 64, most_sample = 4096;
constexpr unsigned most_stretch = 256;
constexpr double spare = 1.0 / 32;   // of the run's time, what tries may lose
constexpr double least_try = 32e-6;  // a shorter try learns too little to tell
int mode;
std::uint64_t sample;  // ways in a sample now
std::uint64_t done;    // ways in this sample
std::uint64_t learnt;  // of them, ways recorded as hops
std::uint64_t all;     // ways in this run
bool plainly;          // this sample runs plainly
double began = -1;     // the sample began here (-1: no way from a read yet)
double start;          // the run's first way from a read began here
double by_plain;       // seconds a way plainly, as last measured (0: not yet)
double by_hops;        // and by hops (0: not yet)
double lost;           // seconds the tries took beyond what the plain path would have
double room;           // what the try under way may lose
bool hops_won;         // hops have won a measurement in this run
bool hops_last;        // and the last one
bool nearing;          // in the last try, at least a quarter of the ways found their hop
unsigned stretch, left;
int phase;  // 0: a try of hops, 1: measuring plainly, 2: the faster

// The sample being measured has lost: a try that has lost its room, or a
// plain sample that has already taken longer than the hops' whole sample
// would. Looked at after 1, 2, 4, ... ways and then every 64: a sample runs at
// least one way.
bool behind() {
    if (phase == 2 || (phase == 1 && by_hops == 0) || done == 0 || ((done & (done - 1)) != 0 && done % 64 != 0))
        return false;
    const double spent = cpu() - began;
    if (phase == 1) return spent > by_hops * static_cast<double>(sample);
    return spent - by_plain * static_cast<double>(done) > room;
}

// What a try may lose now: eight times as much when the last try found a
// good part of its hops, so that a program whose hops are being learnt is
// not kept waiting for the rest (where ways do not come back, as with two
// keys or thousands of read sites, a try finds next to none).
double to_spare(double now) { return (now - start) * spare * (nearing ? 8 : 1) - lost; }

}  // namespace

void floor_begin(int m) {
    mode = m;
    sample = least_sample;
    done = all = learnt = 0;
    plainly = m == mode_default;
    hops_won = hops_last = nearing = false;
    by_plain = by_hops = lost = room = 0;
    phase = 1;
    stretch = 4;
    left = 0;
    began = -1;
}

void floor_start() {
    if (began < 0) start = began = cpu();  // the run's first way from a read
}

bool floor_plain() { return plainly; }

bool floor_grow() { return hops_won || mode == mode_hops || (done >= least_sample && 2 * learnt <= done); }

void floor_learnt() { ++learnt; }

void floor_ways(std::uint64_t n) {
    done += n;
    all += n;
}

bool floor_due() { return mode != mode_hops && (done >= sample || behind()); }

void floor_next() {
    const double now = cpu();
    const double per = (now - began) / static_cast<double>(std::max<std::uint64_t>(done, 1));
    sample = std::clamp(all / 8, least_sample, most_sample);
    if (phase == 0) {  // the try is over: the plain path measured against it
        by_hops = per;
        if (!hops_last) {
            lost = std::max(0.0, lost + now - began - by_plain * static_cast<double>(done));
            nearing = done >= 8 && 4 * learnt <= 3 * done;
        }
        phase = 1;
        plainly = true;
    } else if (phase == 1 && by_hops == 0) {  // the run's first measure
        by_plain = per;
        phase = 2;
        left = 1;
    } else if (phase == 1) {
        by_plain = per;
        const bool hops = by_hops < by_plain;
        stretch = hops && hops_last ? std::min(2 * stretch, most_stretch) : 4;
        hops_won = hops_won || hops;
        hops_last = hops;
        left = hops ? stretch : 1;
        phase = 2;
        plainly = !hops;
    } else {
        if (plainly) by_plain = per;  // the plain path speeds up as its caches fill
        if (--left == 0) {
            if (plainly && to_spare(now) < least_try) {
                left = 1;  // no time to spare yet: asked again after the next sample
            } else {
                phase = 0;
                room = plainly ? to_spare(now) : HUGE_VAL;  // hops that won are measured, not tried
                plainly = false;
            }
        }
    }
    done = learnt = 0;
    began = now;
    if (phase == 0 && !hops_bytes()) {  // the tables are made before the first try, and what that takes is lost
        hops_ready();
        began = cpu();
        lost += began - now;
        room -= began - now;
    }
}

// To the end of the sample, or to the next point where behind() looks.
long floor_chunk() {
    std::uint64_t n = sample > done ? sample - done : 1;
    if (phase == 1 && by_hops > 0) n = std::min(n, (done < 64 ? std::bit_floor(done) * 2 : done / 64 * 64 + 64) - done);
    return static_cast<long>(std::max<std::uint64_t>(n, 1));
}

int plain(int pos, bool& live, long& ways) { return run_plainly(pos, 1L << 20, live, ways); }

}  // namespace xlat
