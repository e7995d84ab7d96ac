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
// The wall's time: a read of it costs a few nanoseconds, where one of the
// processor time is a system call (0.4 us here, a key's way ten times
// over). The processor time of a sample is never more than the wall's, so
// a look that the wall's time answers does without it. Not std::chrono:
// with libc++ linked statically, its clocks take 300 KB more address
// space at the start. On Windows std::clock is the wall's time already.
#if defined(_WIN32)
double wall() { return cpu(); }
#else
double wall() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
#endif
constexpr std::uint64_t least_sample = 64, most_sample = 4096;
constexpr unsigned most_stretch = 256;
constexpr double spare = 1.0 / 32;   // of the run's time, what tries may lose
constexpr double least_try = 32e-6;  // a shorter try learns too little to tell

// What the samples do, in the order they follow each other.
enum phase : std::uint8_t {
    trying,     // a try of hops (or hops that won, measured again)
    measuring,  // the plain path measured, against the try before it (a run starts here)
    faster,     // the faster of the two runs its samples up to the next try
};

struct floor_state {
    int mode = mode_default;
    phase now = measuring;
    // The sample under way.
    std::uint64_t sample = least_sample;  // ways in a sample now
    std::uint64_t done = 0;               // ways in this sample
    std::uint64_t learnt = 0;             // of them, ways recorded as hops
    std::uint64_t back = 0;               // hops_back() at the sample's start
    std::uint64_t tried = 0, again = 0;   // the last try's ways, and of them those of ways seen before
    bool plainly = true;                  // this sample runs plainly
    double began = -1;                    // the sample began here (-1: no way from a read yet)
    double began_wall = 0;                // and there on the wall's clock
    // The run so far.
    std::uint64_t all = 0;  // ways in this run
    double start = 0;       // the run's first way from a read began here
    double lost = 0;        // seconds the tries took beyond what the plain path would have
    double room = 0;        // what the try under way may lose
    // The measures.
    double by_plain = 0;     // seconds a way plainly, as last measured (0: not yet)
    double by_hops = 0;      // and by hops (0: not yet)
    bool hops_won = false;   // hops have won a measurement in this run
    bool hops_last = false;  // and the last one
    bool nearing = false;    // the last try found a quarter of its hops, or met few new ways
    unsigned cold = 0;       // tries in a row whose ways hardly came back, or would not fit
    unsigned stretch = 4;    // the samples hops that win run before they are measured again
    unsigned left = 0;       // the samples left to the faster before the next try
    // The plain path.
    unsigned bare_left = 0;  // chunks to run bare before one with the hooks
    unsigned bare_next = 1;  // and after that one, unless it met a long stretch
};
floor_state fl;

// The sample being measured has lost: a try that has lost its room, or a
// plain sample that has already taken longer than the hops' whole sample
// would. Looked at after 1, 2, 4, ... ways and then every 64: a sample runs at
// least one way.
bool behind() {
    const std::uint64_t done = fl.done;
    if (done == 0 || ((done & (done - 1)) != 0 && done % 64 != 0)) return false;
    const auto over = [](double limit) { return wall() - fl.began_wall > limit && cpu() - fl.began > limit; };
    switch (fl.now) {
    case trying: return over(fl.by_plain * static_cast<double>(done) + fl.room);
    case measuring: return fl.by_hops > 0 && over(fl.by_hops * static_cast<double>(fl.sample));
    case faster: return false;
    }
    return false;
}

// What a try may lose now: sixteen times as much when the last try found a
// good part of its hops, or met few ways it had not seen before, and the
// ways seen would fit in the largest table, so that a program whose hops
// are being learnt is not kept waiting for the rest (where ways do not
// come back, as with two keys or thousands of read sites, a try finds next
// to none, and meets new ways all the time). An eighth as much after 32
// tries in a row of at least 64 ways each whose ways hardly came back (at
// most 1 in 16) or would not fit in the largest table: hops that cannot
// pay cost a long run a fraction of a per cent, not 3%.
double to_spare(double now) {
    const double share = fl.nearing ? 16 * spare : fl.cold >= 32 ? spare / 8 : spare;
    return (now - fl.start) * share - fl.lost;
}

}  // namespace

void floor_begin(int m) {
    fl = {};
    fl.mode = m;
    fl.plainly = m == mode_default;
}

void floor_start() {
    if (fl.began < 0) {  // the run's first way from a read
        fl.start = fl.began = cpu();
        fl.began_wall = wall();
    }
}

bool floor_plain() { return fl.plainly; }

bool floor_grow() {
    return fl.hops_won || fl.mode == mode_hops || (fl.done >= least_sample && 2 * fl.learnt <= fl.done);
}

void floor_learnt() { ++fl.learnt; }

bool floor_fits(std::uint64_t n) {
    if (fl.again < 16) return true;
    return static_cast<double>(hops_seen()) * static_cast<double>(fl.tried) / static_cast<double>(fl.again) <=
           static_cast<double>(n);
}

void floor_ways(std::uint64_t n) {
    fl.done += n;
    fl.all += n;
}

bool floor_due() { return fl.mode != mode_hops && (fl.done >= fl.sample || behind()); }

namespace {

// A try is over: the plain path is measured against it.
void tried(double now, double per) {
    fl.by_hops = per;
    if (!fl.hops_last) {
        fl.lost = std::max(0.0, fl.lost + now - fl.began - fl.by_plain * static_cast<double>(fl.done));
        const std::uint64_t firsts = fl.learnt - std::min(fl.learnt, hops_back() - fl.back);
        fl.again = fl.done - std::min(fl.done, firsts);
        fl.tried = fl.done;
        fl.nearing = floor_fits(most_hops) &&
                     ((fl.done >= 8 && 4 * fl.learnt <= 3 * fl.done) || (fl.done >= 64 && 16 * firsts <= fl.done));
        if (fl.done >= 64) fl.cold = 16 * fl.again <= fl.done || !floor_fits(most_hops) ? fl.cold + 1 : 0;
    }
    fl.now = measuring;
    fl.plainly = true;
}

// The plain path has been measured: the faster runs on.
void measured(double per) {
    fl.by_plain = per;
    fl.now = faster;
    if (fl.by_hops == 0) {  // the run's first measure: nothing to compare yet
        fl.left = 1;
        return;
    }
    const bool hops = fl.by_hops < fl.by_plain;
    fl.stretch = hops && fl.hops_last ? std::min(2 * fl.stretch, most_stretch) : 4;
    fl.hops_won = fl.hops_won || hops;
    if (hops) fl.cold = 0;
    fl.hops_last = hops;
    fl.left = hops ? fl.stretch : 1;
    fl.plainly = !hops;
}

// A sample of the faster has run: after the last of them, a try.
void ran_faster(double now, double per) {
    if (fl.plainly) fl.by_plain = per;  // the plain path speeds up as its caches fill
    if (--fl.left != 0) return;
    if (fl.plainly && to_spare(now) < least_try) {
        fl.left = 1;  // no time to spare yet: asked again after the next sample
        return;
    }
    fl.now = trying;
    fl.room = fl.plainly ? to_spare(now) : HUGE_VAL;  // hops that won are measured, not tried
    fl.plainly = false;
}

}  // namespace

void floor_next() {
    const double now = cpu();
    const double per = (now - fl.began) / static_cast<double>(std::max<std::uint64_t>(fl.done, 1));
    fl.sample = std::clamp(fl.all / 8, least_sample, most_sample);
    switch (fl.now) {
    case trying: tried(now, per); break;
    case measuring: measured(per); break;
    case faster: ran_faster(now, per); break;
    }
    fl.done = fl.learnt = 0;
    fl.back = hops_back();
    fl.began = now;
    fl.began_wall = wall();
    if (fl.now == trying && !hops_bytes()) {  // the tables are made before the first try, and what that takes is lost
        hops_ready();
        fl.began = cpu();
        fl.began_wall = wall();
        fl.lost += fl.began - now;
        fl.room -= fl.began - now;
    }
}

// To the end of the sample, or to the next point where behind() looks.
long floor_chunk() {
    const std::uint64_t done = fl.done;
    std::uint64_t n = fl.sample > done ? fl.sample - done : 1;
    if (fl.now == measuring && fl.by_hops > 0)
        n = std::min(n, (done < 64 ? std::bit_floor(done) * 2 : done / 64 * 64 + 64) - done);
    return static_cast<long>(std::max<std::uint64_t>(n, 1));
}

// A way run plainly runs bare, with nothing counted per instruction, unless
// the plain path with its hooks last ran a long stretch by its block: one
// chunk with the hooks after 1, 2, 4, ... up to 64 bare ones tells.
int plain(int pos, bool& live, long& ways) {
    if (fl.bare_left > 0) {
        --fl.bare_left;
        return run_bare(pos, 1L << 16, live, ways);
    }
    const long runs = long_runs;
    pos = run_plainly(pos, 1L << 20, live, ways);
    if (long_runs != runs) {
        fl.bare_next = 1;
    } else {
        fl.bare_left = fl.bare_next;
        fl.bare_next = std::min(2 * fl.bare_next, 64u);
    }
    return pos;
}

}  // namespace xlat
