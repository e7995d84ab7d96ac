// The portable console: one output buffer for everything a run writes, keys
// from a file or pipe read in bulk, tamrel's own texts, and what every end
// of the run owes standard input and the terminal. The system calls come
// from console/posix.cpp or console/win.cpp.
#include "console/console.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/capture.h"
#include "console/cp932.h"
#include "console/mark.h"
#include "console/seam.h"
#include "console/sys.h"

volatile std::sig_atomic_t con_due;

constexpr auto relaxed = std::memory_order_relaxed;

// ---------------------------------------------------------------- output
// Bytes wait in buf[off, len) until flushed. A signal handler may write the
// rest of the buffer itself, so off and len are lock-free atomics, updated
// only after the bytes they cover are in place.
static char buf[1 << 16];
static std::atomic<int> len{0};
static std::atomic<int> off{0};
static sys_out out{false, text_cp932};
static con_sink_fn sink;
static con_capture* taking;    // the capture under way, if any
static con_tape* taping;       // the tape under way, if any
static std::uint64_t flushed;  // bytes that left the buffer, by flush or discard

static con_file* also;        // the trace, written out by the fatal-signal path too
static con_hook_fn also_out;  // writes it out before the output goes to the system

// The trace goes out before the console writes to the system.
static void also_first() {
    if (also_out) also_out();
}

static volatile std::sig_atomic_t inflush;  // a write of ours is under way
static volatile std::sig_atomic_t pending;  // a fatal signal came meanwhile

// Writes b[from, to) to descriptor fd (1: standard output): 0 once it is
// all out, else the errno of the write that failed. With yield set it
// stops early once a fatal signal is pending. Safe in a signal handler.
static int drain(int fd, const char* b, std::atomic<int>& from, const std::atomic<int>& to, bool yield) {
    for (;;) {
        const int o = from.load(relaxed);
        const int n = to.load(relaxed) - o;
        if (n <= 0) return 0;
        const std::size_t k = static_cast<std::size_t>(n);
        const long w = fd == 1 ? sys_write(b + o, k) : sys_write_to(fd, b + o, k);
        if (w > 0) {
            from.store(o + static_cast<int>(w), relaxed);
        } else if (!(w < 0 && errno == EINTR)) {
            return w < 0 ? errno : EIO;
        }
        if (yield && pending) return 0;
    }
}

static int drain(bool yield) { return drain(1, buf, off, len, yield); }

// Empties a buffer in an order a signal handler never sees half done:
// once len is 0, the old off covers no bytes, so none is written twice.
static void empty(std::atomic<int>& from, std::atomic<int>& to) {
    to.store(0, relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    from.store(0, relaxed);
}

// The end by a fatal signal, with no write of ours half done: what the
// output and the trace hold goes out, the keys and the terminal are given
// back, and the signal's own action ends the process.
[[noreturn]] static void die(int sig) {
    con_file* const f = also;
    if (f && f->off.load(relaxed) > f->len.load(relaxed)) f->off.store(0, relaxed);  // a spill's rest moved
    if (f) {  // the lines that came before the output still buffered
        const std::atomic<int> mark{std::min(f->mark.load(relaxed), f->len.load(relaxed))};
        drain(f->fd, f->buf, f->off, mark, false);
    }
    drain(false);
    if (f) drain(f->fd, f->buf, f->off, f->len, false);
    con_leave();
    sys_die(sig);
}

// A write that a fatal signal waited for is over: the run ends by that
// signal now. inflush is set again for the last writes, so a second
// signal ends the run at once.
static void written() {
    inflush = 0;
    if (pending) {
        inflush = 1;
        die(pending);
    }
}

// A write failed: quietly when the reader has gone (a closed pipe, or a
// socket its peer reset), else with one line on standard error and status
// 1, so the failure is not taken for success.
[[noreturn]] static void failed(int err) {
    if (err == EPIPE || err == ECONNRESET) con_gone();
    con_leave();
    char t[200];
    const int n = std::snprintf(t, sizeof t, "tamrel: cannot write output: %s\n", std::strerror(err));
    if (n > 0) sys_error(t, static_cast<std::size_t>(n) < sizeof t ? static_cast<std::size_t>(n) : sizeof t - 1);
    sys_exit(1);
}

bool con_capture_room(con_capture& c, std::size_t n) {
    if (n <= c.size) return true;
    std::size_t s = c.size ? c.size : std::size_t{1} << 16;
    while (s < n) s *= 2;
    s = n > c.max ? n : s < c.max ? s : c.max;
    char* const p = static_cast<char*>(std::realloc(c.buf, s));
    if (!p) return false;
    c.buf = p;
    c.size = s;
    return true;
}

// The bytes from the count taking->at on leave the buffer: those from
// taking->from on are the capture's.
static void take(const char* p, std::size_t n) {
    con_capture& c = *taking;
    const std::uint64_t skip = c.at < c.from ? std::min<std::uint64_t>(c.from - c.at, n) : 0;
    c.at += n;
    p += skip;
    n -= static_cast<std::size_t>(skip);
    if (c.over || n == 0) return;
    if (c.n + n > c.max || !con_capture_room(c, c.n + n)) {
        c.over = true;
        return;
    }
    std::memcpy(c.buf + c.n, p, n);
    c.n += n;
}

static void put_out(const char* p, std::size_t n);

// Makes room for n more items of size one at p (holding *size of them).
static bool grow(void*& p, std::size_t& size, std::size_t need, std::size_t one) {
    if (need <= size) return true;
    std::size_t s = size ? 2 * size : 256;
    while (s < need) s *= 2;
    void* const q = std::realloc(p, s * one);
    if (!q) return false;
    p = q;
    size = s;
    return true;
}

// n bytes at p written while a tape runs: a pointer to them when they are
// kept, else a copy.
static void tape(const char* p, std::size_t n, bool kept) {
    con_tape& t = *taping;
    if (t.over || n == 0) return;
    con_tape::span* const last = t.n ? &t.spans[t.n - 1] : nullptr;
    if (kept && last && last->p && last->p + last->n == p) {
        last->n += n;
        return;
    }
    if (!kept) {
        void* c = t.copied;
        if (t.copied_n + n > t.max_copied || !grow(c, t.copied_size, t.copied_n + n, 1)) {
            t.over = true;
            return;
        }
        t.copied = static_cast<char*>(c);
        std::memcpy(t.copied + t.copied_n, p, n);
        t.copied_n += n;
        if (last && !last->p) {
            last->n += n;
            return;
        }
    }
    void* s = t.spans;
    if (t.n == t.max_spans || !grow(s, t.size, t.n + 1, sizeof(con_tape::span))) {
        t.over = true;
        return;
    }
    t.spans = static_cast<con_tape::span*>(s);
    t.spans[t.n++] = kept ? con_tape::span{p, 0, n} : con_tape::span{nullptr, t.copied_n - n, n};
}

void con_tape_begin(con_tape& t, std::size_t max_spans, std::size_t max_copied) {
    t.n = 0;
    t.copied_n = 0;
    t.max_spans = max_spans;
    t.max_copied = max_copied;
    t.over = false;
    taping = &t;
}

bool con_tape_end(con_tape& t) {
    taping = nullptr;
    return !t.over;
}

void con_tape_play(const con_tape& t) {
    for (std::size_t i = 0; i < t.n; ++i) {
        const con_tape::span& s = t.spans[i];
        put_out(s.p ? s.p : t.copied + s.at, s.n);
    }
}

// Never inlined: a flatten of the engine's loop would otherwise copy the
// whole write path into every call site, and its link would take seconds.
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
void con_flush() {
    con_due = 0;
    if (taking) take(buf, static_cast<std::size_t>(len.load(relaxed)));
    if (sink) {
        sink(buf, static_cast<std::size_t>(len.load(relaxed)));
    } else {
        also_first();
        inflush = 1;
        const int err = drain(true);
        written();  // a signal came while writing: the rest goes out, then it ends the run
        if (err) failed(err);
    }
    flushed += static_cast<std::uint64_t>(len.load(relaxed));
    empty(off, len);
}

int con_file_flush(con_file& f) {
    inflush = 1;
    const int err = drain(f.fd, f.buf, f.off, f.len, true);
    written();
    if (err == 0) {
        f.out += static_cast<std::uint64_t>(f.len.load(relaxed));
        f.mark.store(0, relaxed);
        empty(f.off, f.len);
    }
    return err;
}

// The rest is moved in an order a signal handler never sees half done:
// with len below off, the rest is at the front (die starts it at 0).
int con_file_spill(con_file& f) {
    const int l = f.len.load(relaxed);
    const int k = con_file::full - static_cast<int>(f.out % 4096);
    if (l < k || f.off.load(relaxed) != 0) return con_file_flush(f);
    inflush = 1;
    const std::atomic<int> to{k};
    const int err = drain(f.fd, f.buf, f.off, to, true);
    written();
    if (err) return err;
    const int m = f.mark.load(relaxed);
    std::memcpy(f.buf, f.buf + k, static_cast<std::size_t>(l - k));
    std::atomic_signal_fence(std::memory_order_seq_cst);
    f.len.store(l - k, relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    f.mark.store(m > k ? m - k : 0, relaxed);
    f.off.store(0, relaxed);
    f.out += static_cast<std::uint64_t>(k);
    return 0;
}

void con_also(con_file* f, con_hook_fn flush) {
    also = f;
    also_out = f ? flush : nullptr;
}

int con_file_open(con_file& f, const char* path, const char* keep) {
    const int fd = sys_create(path, keep);
    f.fd = fd < 0 ? -1 : fd;
    f.out = 0;
    return fd == -2 ? con_same : fd < 0 ? errno : 0;
}

void con_file_close(con_file& f) {
    if (f.fd >= 0) sys_close(f.fd);
    f.fd = -1;
}

// Formats into t (size bytes); gives the length kept, cut to fit.
static std::size_t vformat(char* t, std::size_t size, const char* fmt, std::va_list ap) {
    const int n = std::vsnprintf(t, size, fmt, ap);
    if (n <= 0) return 0;
    return static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1;
}

void con_error(const char* fmt, ...) {
    char t[512];
    std::va_list ap;
    va_start(ap, fmt);
    const std::size_t n = vformat(t, sizeof t, fmt, ap);
    va_end(ap);
    if (n) sys_error(t, n);
}

// Bytes written but not yet flushed.
static std::size_t con_buffered() { return static_cast<std::size_t>(len.load(relaxed) - off.load(relaxed)); }

std::uint64_t con_count() { return flushed + static_cast<std::uint64_t>(len.load(relaxed)); }

// The bytes written since a count are in the buffer until it is next
// flushed: copies them (at most max) and gives their number, or -1 when
// they are not all there.
static long con_since(std::uint64_t count, char* dst, std::size_t max) {
    if (count < flushed) return -1;
    const std::size_t at = static_cast<std::size_t>(count - flushed);
    const std::size_t n = static_cast<std::size_t>(len.load(relaxed)) - at;
    if (n > max) return -1;
    if (n > 0) std::memcpy(dst, buf + at, n);  // dst may be null when there is no room
    return static_cast<long>(n);
}

void con_capture_begin(con_capture& c, std::size_t max) {
    c.max = max;
    c.n = 0;
    c.over = false;
    c.from = con_count();
    c.at = c.from - con_buffered();
    taking = &c;
}

long con_capture_end(con_capture& c) {
    taking = nullptr;
    if (c.over) return -1;
    const std::uint64_t from = std::max(c.at, c.from);
    const std::size_t left = static_cast<std::size_t>(con_count() - from);
    if (c.n + left > c.max || !con_capture_room(c, c.n + left)) return -1;
    if (con_since(from, c.buf + c.n, left) != static_cast<long>(left)) return -1;  // never: all buffered
    c.n += left;
    return static_cast<long>(c.n);
}

void con_discard() {
    taking = nullptr;  // a run cut short (by a harness's exception) may have left one
    flushed += static_cast<std::uint64_t>(len.load(relaxed));
    empty(off, len);
}

// The flush timer has gone off: write what waits, or with nothing to write
// see whether the reader of the output is still there.
static void timer_due() {
    con_due = 0;
    if (len.load(relaxed) > 0)
        con_flush();
    else if (!sink && sys_gone())
        con_gone();
}

void con_poll() {
    if (con_due) timer_due();
}

// A write of a whole buffer or more, with nothing buffered, goes out from
// the caller's bytes without a copy. A fatal signal meanwhile is handled
// as during a flush: the bytes go on being written while the end's time
// lasts, then the run ends by it (a second signal ends it at once).
static void direct(const char* p, std::size_t n) {
    con_due = 0;
    if (taking) take(p, n);
    also_first();
    inflush = 1;
    while (n > 0) {
        const long w = sys_write(p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
            flushed += static_cast<std::uint64_t>(w);
        } else if (pending) {  // a fatal signal came: the rest goes out while time is left
            if (!(w < 0 && errno == EINTR)) break;
        } else if (!(w < 0 && errno == EINTR)) {
            inflush = 0;
            failed(w < 0 ? errno : EIO);
        }
    }
    written();
}

static void put_out(const char* p, std::size_t n) {
    if (n >= sizeof buf && len.load(relaxed) == 0 && !sink && !out.linebuf) return direct(p, n);
    const bool nl = out.linebuf && std::memchr(p, '\n', n);
    while (n > 0) {
        int l = len.load(relaxed);
        if (l == static_cast<int>(sizeof buf)) {
            con_flush();
            l = 0;
        }
        const std::size_t room = sizeof buf - static_cast<std::size_t>(l);
        const std::size_t k = n < room ? n : room;
        std::memcpy(buf + l, p, k);
        std::atomic_signal_fence(std::memory_order_release);
        len.store(l + static_cast<int>(k), relaxed);
        p += k;
        n -= k;
    }
    if (nl || con_due) con_flush();
}

void con_write(const char* p, std::size_t n) {
    if (taping) [[unlikely]]
        tape(p, n, false);
    put_out(p, n);
}

void con_write_kept(const char* p, std::size_t n) {
    if (taping) [[unlikely]]
        tape(p, n, true);
    put_out(p, n);
}

void con_putc(int c) {
    if (taping) [[unlikely]] {
        const char b = static_cast<char>(c);
        tape(&b, 1, false);
    }
    int l = len.load(relaxed);
    if (l == static_cast<int>(sizeof buf)) {
        con_flush();
        l = 0;
    }
    buf[l] = static_cast<char>(c);
    std::atomic_signal_fence(std::memory_order_release);
    len.store(l + 1, relaxed);
    if (con_due || (out.linebuf && c == '\n')) con_flush();
}

void con_puts(const char* s) {
    con_write(s, std::strlen(s));
    con_putc('\n');
}

void con_printf(const char* fmt, ...) {
    char t[256];
    std::va_list ap;
    va_start(ap, fmt);
    const std::size_t n = vformat(t, sizeof t, fmt, ap);
    va_end(ap);
    if (n) con_write(t, n);
}

void con_text(const char* cp932) {
    if (out.text == text_utf8) {
        char t[256];
        con_write(t, cp932_utf8(cp932, t, sizeof t));
    } else if (out.text == text_wide && !sink) {
        con_flush();
        sys_wide(cp932);
    } else {
        con_write(cp932, std::strlen(cp932));
    }
}

con_sink_fn con_sink(con_sink_fn fn) {
    const con_sink_fn was = sink;
    sink = fn;
    return was;
}

// ------------------------------------------------------------------ keys
// Keys from a file or pipe wait in kbuf[kpos, klen); at the end of the run
// the offset of a file is set to the first key this run did not take, so
// the next reader of the same input starts there.
static unsigned char kbuf[1 << 16];
static std::atomic<int> kpos{0};
static std::atomic<int> klen{0};

static con_keys_fn keys;
static bool ended;       // the input has ended: never read again
static bool fromseam;    // kbuf holds keys of the test seam, not of standard input
static bool dry;         // the test seam has given its last key
static int keymode;      // 0 not yet known, 1 a terminal, 2 a stream of bytes
static int queued = -1;  // the scan code that follows an extended key's 0x00

void con_keys(con_keys_fn fn) {
    keys = fn;
    ended = false;
    dry = false;
    queued = -1;
    if (fromseam) {  // the old seam's keys are not this one's
        kpos.store(0, relaxed);
        klen.store(0, relaxed);
        fromseam = false;
    }
}

bool con_ended() { return ended && queued < 0; }

// kfrom is the offset in a file of kbuf[0] (-1 for a pipe), taken before
// the read that fills kbuf: while that read runs, its count is not known,
// but none of its keys is taken. The offset set at the end is absolute, so
// an end that interrupts another one sets the same.
static std::atomic<std::int64_t> kfrom{-1};
static volatile std::sig_atomic_t inread;

void con_leave() {
    const std::int64_t at = kfrom.load(relaxed);
    const int p = kpos.load(relaxed);
    if (at >= 0 && !fromseam && (inread || p < klen.load(relaxed))) sys_seek_to(at + p);
    sys_restore();
}

void con_gone() {
    also_first();
    con_leave();
    sys_exit(0);
}

// con_done moves len and kpos together: it stages both first, so that a
// signal between its two stores finishes the move rather than see bytes
// written for keys not yet taken.
static std::atomic<int> newlen{0}, newpos{0};
static volatile std::sig_atomic_t moving;

static void settle() {
    if (!moving) return;
    len.store(newlen.load(relaxed), relaxed);
    kpos.store(newpos.load(relaxed), relaxed);
}

void con_fatal(int sig) {
    sys_last();  // what cannot be written soon is lost, as for any process killed there
    if (!inflush) {
        sys_stop();
        if (inflush) sys_go();  // it had just begun a write, which now ends the run
    }
    if (inflush && !pending) {  // a write of ours is mid-way: it knows how far it got
        pending = sig;
        return;
    }
    settle();
    if (!inflush) die(sig);
    con_leave();  // a second signal during the last writes
    sys_die(sig);
}

// The buffer is empty: this read may wait, so the output goes out first
// (a prompt reaches the other end of a pipe before its answer is awaited).
static int refill() {
    con_flush();
    sys_timer(false);
    klen.store(0, relaxed);  // klen first: with kpos at the old klen, nothing is to be given back
    std::atomic_signal_fence(std::memory_order_seq_cst);
    kpos.store(0, relaxed);
    kfrom.store(sys_tell(), relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    inread = 1;
    const long n = sys_read(kbuf, sizeof kbuf);
    if (n > 0) klen.store(static_cast<int>(n), relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    inread = 0;
    sys_timer(true);
    if (n <= 0) {
        ended = true;
        return -1;
    }
    kpos.store(1, relaxed);
    return kbuf[0];
}

// A byte read ahead from a file or pipe (only the stream fills kbuf), or -1.
static int buffered() {
    const int p = kpos.load(relaxed);
    if (p >= klen.load(relaxed)) return -1;
    kpos.store(p + 1, relaxed);
    return kbuf[p];
}

// A key from the test seam, which is not asked again once it has ended.
static int seam() {
    if (ended) return -1;
    const int c = dry ? -1 : keys();
    if (c < 0) ended = true;
    return c;
}

// With kbuf empty, moves the test seam's next keys into it, so that they
// are read ahead as a file's would be. The input ends, as from a file, at
// the first read that finds none left.
static void seam_fill() {
    if (kpos.load(relaxed) < klen.load(relaxed) || dry || ended) return;
    int n = 0;
    while (n < static_cast<int>(sizeof kbuf)) {
        const int c = keys();
        if (c < 0) {
            dry = true;
            break;
        }
        kbuf[n++] = static_cast<unsigned char>(c);
    }
    kpos.store(0, relaxed);
    klen.store(n, relaxed);
    fromseam = true;
}

// One key from the test seam, the byte stream or the terminal. A terminal
// read always waits, so the output is flushed first.
static int key() {
    if (const int c = buffered(); c >= 0) return c;
    if (keys) return seam();
    if (queued >= 0) {  // the second read of a pair: no wait, no terminal read
        const int c = queued;
        queued = -1;
        return c;
    }
    if (ended) return -1;
    if (keymode == 0) keymode = sys_stdin_tty() ? 1 : 2;
    if (keymode == 2) return refill();
    con_flush();
    sys_timer(false);
    const int c = sys_tty_key(queued);
    sys_timer(true);
    if (c < 0) ended = true;
    return c;
}

static bool paired;  // the last key given is one of an extended key's two codes

int con_getch() {
    const bool second = queued >= 0;  // this read gives a pair's scan code
    const int c = key();
    paired = second || queued >= 0;  // queued now: c is a pair's 0x00
    return c;
}

// The test seam's keys are all there at once.
int con_ahead() {
    if (keys) seam_fill();
    paired = false;
    return buffered();
}

con_span con_batch() {
    if (keys) seam_fill();
    const int p = kpos.load(relaxed), l = len.load(relaxed);
    const std::size_t room = out.linebuf ? 0 : sizeof buf - static_cast<std::size_t>(l);
    return {kbuf + p, static_cast<std::size_t>(klen.load(relaxed) - p), buf + l, room};
}

void con_done(std::size_t keys_taken, std::size_t bytes) {
    newlen.store(len.load(relaxed) + static_cast<int>(bytes), relaxed);
    newpos.store(kpos.load(relaxed) + static_cast<int>(keys_taken), relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    moving = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    settle();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    moving = 0;
    if (con_due) timer_due();
}

// Shows the key, but not the two codes of an extended key: they would put
// a NUL and a stray letter (48h is "H" for Up) on the screen.
void con_echo(int c) {
    if (!paired) con_putc(c);
}

int con_getche() {
    const int c = con_getch();
    if (c >= 0) con_echo(c);
    return c;
}

con_mark con_mark_now() {
    con_flush();
    const std::int64_t from = kfrom.load(relaxed);
    const std::int64_t at = keymode == 2 && from >= 0 ? from + kpos.load(relaxed) : -1;
    return {con_count(), at, queued, ended};
}

void con_back(const con_mark& m) {
    empty(off, len);
    flushed = m.count;
    queued = m.queued;
    ended = m.ended;
    if (keymode == 2) {  // read again from there (from the start: nothing was read)
        klen.store(0, relaxed);
        kpos.store(0, relaxed);
        kfrom.store(m.keys_at, relaxed);  // a mark taken before the next read is this one's place
        sys_seek_to(m.keys_at < 0 ? 0 : m.keys_at);
    }
}

// -------------------------------------------------------------- the run
void con_hold() { sys_hold(); }

void con_init() {
    out = sys_init();
    std::atexit(con_leave);  // end and the end of the scan leave through exit
}

void con_idle() {
    con_flush();
    if (sink) {
        sink(nullptr, 0);
        std::abort();  // the sink must not return
    }
    sys_timer(false);  // nothing is buffered: no reason to wake
    sys_idle();
}
