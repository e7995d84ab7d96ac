// The floor: hops do not pay for every program (thousands of read sites
// whose hops do not fit, ways that depend on two keys, keys in random
// order that miss every cache), so ways from read to read run in samples,
// by hops or plainly (as the scan loop runs them), and the time of a way
// is measured for each: the faster runs the next samples, twice as many
// each time it wins again (up to most_stretch), then both are measured
// again. A program whose hops pay (or start to, once learnt) keeps them.
// Samples start short and grow with the ways run, and once the plain path
// has been measured, a sample of hops that has taken twice as long as the
// plain path's ends there: what is spent learning hops that do not pay
// stays a small part of any run, short or long.
// Time is the process's processor time, not the wall's: a way that waits
// for a slow reader of the output waits as long whichever way it runs, and
// those waits would only add noise to the choice.
#include <algorithm>
#include <ctime>

#include "engine.h"
#include "xlat_hop.h"

namespace xlat {

namespace {

double cpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
constexpr std::uint64_t least_sample = 64, most_sample = 4096;
constexpr unsigned most_stretch = 256;
int mode;
std::uint64_t sample;   // ways in a sample now
std::uint64_t done;     // ways in this sample
std::uint64_t learnt;   // of them, ways recorded as hops
std::uint64_t all;      // ways in this run
bool plainly;           // this sample runs plainly
double began = -1;      // the sample began here (-1: no way from a read yet)
double by_plain;        // seconds a way plainly, as last measured
double by_hops;         // and by hops (0: not yet)
bool won;               // plainly won the last time both were measured
bool hops_won;          // hops have won a measurement in this run
unsigned stretch, left;
int phase;  // 0: measuring hops, 1: measuring plainly, 2: the faster

// The sample being measured has already taken longer than the other's
// whole sample did (hops: twice as long, so that they may learn): it has
// lost, and the loser holds up no program for long. Looked at after 1, 2,
// 4, ... ways and then every 64.
bool behind() {
    if (phase == 2 || ((done & (done - 1)) != 0 && done % 64 != 0)) return false;
    const double spent = cpu() - began, whole = static_cast<double>(sample);
    return phase == 1 ? spent > by_hops * whole : by_plain > 0 && spent > 2 * by_plain * whole;
}

}  // namespace

void floor_begin(int m) {
    mode = m;
    sample = least_sample;
    done = all = learnt = 0;
    plainly = false;
    won = hops_won = false;
    by_plain = by_hops = 0;
    phase = 0;
    stretch = 4;
    began = -1;
}

void floor_start() {
    if (began < 0) began = cpu();  // the run's first way from a read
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
    if (phase == 0) {
        by_hops = per;
        phase = 1;
        plainly = true;
    } else if (phase == 1) {
        by_plain = per;
        const bool p = by_plain < by_hops;
        stretch = p == won ? std::min(2 * stretch, most_stretch) : 4;
        won = p;
        hops_won = hops_won || !p;
        left = stretch;
        phase = 2;
        plainly = p;
    } else if (--left == 0) {
        phase = 0;
        plainly = false;
    }
    sample = std::clamp(all / 8, least_sample, most_sample);
    done = learnt = 0;
    began = now;
}

int plain(int pos, bool& live) { return run_plainly(pos, 1L << 20, live); }

}  // namespace xlat
