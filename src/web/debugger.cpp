// The page's debugger, in the run's Web Worker: the traced loop run a few
// instructions at a time (web/debug_worker.js calls these), the raw state
// of the last instructions (a line is formatted only when the page asks),
// checkpoints to go back from, and the listing in pieces.
//
// Going back: the machine is deterministic given its keys and the image
// never changes, so the state before instruction t is the state at a
// checkpoint before it, run on to t with the keys taken then and the
// output muted. A checkpoint is taken after an instruction that starts a
// new epoch of the loop guard (INT 21h, A1, 8B), so the guard holds
// nothing that must be saved; no run goes more than about 66,000
// instructions without one.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/tamrel.h"
#include "console/capture.h"
#include "console/console.h"
#include "console/mark.h"
#include "console/web.h"
#include "machine/end.h"
#include "machine/machine.h"
#include "machine/x86.h"
#include "text/listing.h"
#include "text/trace.h"

// The executed instructions kept: the last keep_max (dbg_begin), in place
// (trace.h), numbered from 0 by book.count, the instructions run.
static long keep_max = 1;
static std::vector<trace_rec> ring(1);
static trace_ring book;
// The numbers of the key reads run, in order (as doubles, which JS reads
// whole); reads_low: the fewest there have been since the worker last
// took them (a step back drops some). At reads_max, every other one goes
// and from then on only every stride-th read is kept: the timeline's marks
// need no more, and a long key-read loop's list stays bounded.
static std::vector<double> reads;
static std::size_t reads_low;
constexpr std::size_t reads_max = 1 << 20;
static long stride = 1, skipped;
static void read_at(std::int64_t n) {
    if (++skipped < stride) return;
    skipped = 0;
    reads.push_back(static_cast<double>(n));
    if (reads.size() < reads_max) return;
    std::size_t k = 0;
    for (std::size_t i = 1; i < reads.size(); i += 2) reads[k++] = reads[i];
    reads.resize(k);
    reads_low = 0;
    stride *= 2;
}

struct checkpoint {
    std::int64_t n;  // the instructions run before it
    int at;
    std::array<std::uint16_t, 8> reg;
    con_mark con;
    std::size_t keys;
};
static std::vector<checkpoint> checkpoints;
static std::int64_t every = 20000;  // instructions between two checkpoints, at least
static std::int64_t watch = -1;     // the last instruction seen at a breakpoint (run back)
static const std::uint8_t* watched;

static void take_checkpoint(std::int64_t n, int at) {
    checkpoints.push_back({n, at, reg, con_mark_now(), web_keys_taken()});
}

// Half as many checkpoints, the older half thinned out, when there are many.
static void thin() {
    if (checkpoints.size() < (1u << 16)) return;
    std::size_t k = 1;
    for (std::size_t i = 1; i < checkpoints.size(); ++i)
        if (i >= checkpoints.size() / 2 || i % 2 == 0) checkpoints[k++] = checkpoints[i];
    checkpoints.resize(k);
    every *= 2;
}

// The next instruction that the trace calls marked after: the one that
// may take the next checkpoint, or each one while a run back watches.
static void set_mark() { book.mark = watched ? 0 : checkpoints.back().n + every; }

// Called after the instruction at pos from the mark on: a checkpoint after
// the first that restarts the loop guard; a breakpoint watched.
static void marked(int pos, int) {
    const std::int64_t executed = book.count;
    if (watched && static_cast<unsigned>(pos) < 0x10000 && watched[pos]) watch = executed - 1;
    if (executed - checkpoints.back().n >= every && restarts_guard(pos)) {
        take_checkpoint(executed, pos + opcodes[static_cast<unsigned>(fetch(pos))].len);
        thin();
    }
    set_mark();
}

static std::string fresh;      // lines not yet taken by the worker
static std::string formatted;  // the trace lines the page asked for last
static std::string listed;     // the last piece of the listing
static int image_size;

static void take_lines(const char* p, std::size_t n) { fresh.append(p, n); }

// The worker's side (web/debug_worker.js): the run is about to end, with
// its last lines written; it reads them and the state before the exit.
EM_JS(void, web_dbg_end, (), { tamrel_dbg_end(); });

static quit_fn exit_next;  // the last step of end that the debugger's comes before

[[noreturn]] static void last(int status) {
    web_dbg_end();
    exit_next(status);
    std::abort();  // quit does not return
}

extern "C" {

// Loads the program the worker wrote to /prog.com and stops before its
// first instruction, keeping the state of the last history instructions
// run; gives the image size. A file that cannot be loaded ends the run as
// on the command line.
EMSCRIPTEN_KEEPALIVE int dbg_begin(int history) {
    keep_max = history > 0 ? history : 1;
    ring.assign(static_cast<std::size_t>(keep_max), trace_rec{});
    book = {ring.data(), keep_max, 0, 0, 0, read_at};
    reads.clear();
    reads_low = 0;
    stride = 1;
    skipped = 0;
    con_init();
    if (!exit_next) exit_next = end_quit(last);  // once, so it never calls itself
    const int size = load("/prog.com");
    fresh.reserve(1 << 19);
    trace_sink(take_lines);
    trace_record(&book, marked);
    image_size = size;
    trace_start(size);
    list_start(size);
    checkpoints.clear();
    take_checkpoint(0, 0);
    set_mark();
    return size;
}

// Runs up to n instructions (trace.h), stopping after an INT 21h call too
// when dos is set, and at a breakpoint at the first instruction when more
// is (a run cut in pieces goes on); what the program wrote goes out. Gives
// why it stopped: "count", "break" or "dos". The end of the image and the
// illegal-instruction report end the run here, as the driver does after
// its engine.
EMSCRIPTEN_KEEPALIVE const char* dbg_step(int n, int dos, int more) {
    const int why = trace_step(n, (dos ? step_dos : 0) | (more ? step_more : 0));
    con_flush();
    switch (why) {
    case stop_count: return "count";
    case stop_break: return "break";
    case stop_dos: return "dos";
    default: end_exit(0);
    }
}

EMSCRIPTEN_KEEPALIVE int dbg_at() { return trace_at(); }
EMSCRIPTEN_KEEPALIVE double dbg_executed() { return static_cast<double>(book.count); }
EMSCRIPTEN_KEEPALIVE double dbg_written() { return static_cast<double>(con_count()); }

// Puts the run back to just before instruction t (0: the start), from
// the last checkpoint at least lead instructions before it, with the
// output muted and no breakpoint. Gives the scan position.
static int back(std::int64_t t, std::int64_t lead) {
    if (t < 0) t = 0;
    if (t > book.count) t = book.count;
    std::size_t i = checkpoints.size() - 1;
    while (i > 0 && checkpoints[i].n > t - lead) --i;
    const checkpoint c = checkpoints[i];
    checkpoints.resize(i + 1);  // the run on from there takes the later ones again
    while (!reads.empty() && reads.back() >= static_cast<double>(c.n)) reads.pop_back();
    if (reads.size() < reads_low) reads_low = reads.size();
    reg = c.reg;
    trace_goto(c.at);
    con_back(c.con);
    web_keys_back(c.keys);
    new_epoch();  // the loop guard forgets the visits of the run undone
    book.count = c.n;
    book.slot = static_cast<long>(c.n % keep_max);
    set_mark();
    web_mute = true;
    trace_nobreaks();
    if (t > c.n) trace_step(t - c.n, 0);
    con_flush();
    web_mute = false;
    return trace_at();
}

// The key reads run: dbg_reads_from gives how many the worker may keep of
// those it took last, and takes them all; dbg_reads, dbg_reads_size all.
EMSCRIPTEN_KEEPALIVE int dbg_reads_from() {
    const std::size_t from = reads_low;
    reads_low = reads.size();
    return static_cast<int>(from);
}
EMSCRIPTEN_KEEPALIVE const double* dbg_reads() { return reads.data(); }
EMSCRIPTEN_KEEPALIVE int dbg_reads_size() { return static_cast<int>(reads.size()); }

// The page's breakpoints for dbg_runback: one byte per image offset.
static std::uint8_t breakbuf[0x10000];
EMSCRIPTEN_KEEPALIVE std::uint8_t* dbg_breakbuf() { return breakbuf; }

// Back to just before instruction t, with the last keep_max instructions
// before it kept.
EMSCRIPTEN_KEEPALIVE int dbg_back(double t) { return back(static_cast<std::int64_t>(t), keep_max); }

// Back to the last time the next instruction was at a breakpoint (breaks:
// one byte per image offset), or to the start.
EMSCRIPTEN_KEEPALIVE int dbg_runback(const std::uint8_t* breaks) {
    const std::int64_t now = book.count;
    for (std::int64_t i = now - 1; i >= 0 && i >= now - keep_max; --i) {
        const int p = ring[static_cast<std::size_t>(i % keep_max)].pos;
        if (static_cast<unsigned>(p) < 0x10000 && breaks[p]) return back(i, keep_max);
    }
    if (now <= keep_max) return back(0, 0);
    watched = breaks;  // further back: run again from the start and watch
    watch = -1;
    back(now - keep_max, now);
    watched = nullptr;
    set_mark();
    return back(watch < 0 ? 0 : watch, keep_max);
}

// The lines of the instructions kept, from number from (executed - kept at
// the least) for n: one text, each line with its newline.
EMSCRIPTEN_KEEPALIVE int dbg_format(double from, int n) {
    formatted.clear();
    std::int64_t f = static_cast<std::int64_t>(from);
    if (f < book.count - keep_max) f = book.count - keep_max;
    if (f < 0) f = 0;
    for (std::int64_t i = f; i < book.count && i < f + n; ++i) {
        const trace_rec& r = ring[static_cast<std::size_t>(i % keep_max)];
        char l[320];
        formatted.append(l, static_cast<std::size_t>(trace_format(l, sizeof l, r.pos, r.ah, r.reg, r.ended != 0)));
    }
    return static_cast<int>(formatted.size());
}
EMSCRIPTEN_KEEPALIVE const char* dbg_formatted() { return formatted.data(); }
EMSCRIPTEN_KEEPALIVE const std::uint16_t* dbg_regs() { return reg.data(); }
EMSCRIPTEN_KEEPALIVE void dbg_break(int pos, int on) { trace_break(pos, on != 0); }
EMSCRIPTEN_KEEPALIVE void dbg_nobreaks() { trace_nobreaks(); }

// The lines written since they were last taken: the worker reads them
// from dbg_lines and then calls dbg_taken.
EMSCRIPTEN_KEEPALIVE const char* dbg_lines() { return fresh.data(); }
EMSCRIPTEN_KEEPALIVE int dbg_lines_size() { return static_cast<int>(fresh.size()); }
EMSCRIPTEN_KEEPALIVE void dbg_taken() { fresh.clear(); }

// Makes pos a listed instruction start: 1 when the listing changed.
EMSCRIPTEN_KEEPALIVE int dbg_list_at(int pos) { return list_at(pos) ? 1 : 0; }

// Up to n listed lines from image offset from, one text: each line and a
// newline. Gives the offset after the last line given, or -1 when
// the listing has no more.
EMSCRIPTEN_KEEPALIVE int dbg_list(int from, int n) {
    listed.clear();
    if (image_size == 0) return -1;  // an empty image lists nothing
    int p = list_next(from);
    for (int i = 0; i < n && p >= 0; ++i, p = list_next(p + 1)) {
        char l[128];
        listed.append(l, static_cast<std::size_t>(list_line(l, sizeof l, p)));
        listed += '\n';
    }
    return p;
}
EMSCRIPTEN_KEEPALIVE const char* dbg_listed() { return listed.data(); }
EMSCRIPTEN_KEEPALIVE int dbg_listed_size() { return static_cast<int>(listed.size()); }

}  // extern "C"
