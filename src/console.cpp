// The platform layer: one output buffer for everything a run writes, key
// reads one at a time, and the signal handling that keeps buffered output
// and the terminal's settings safe. POSIX (termios) and Windows (the
// console runtime) each have a complete branch here.
#include "console.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "keys.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#else
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

// ---------------------------------------------------------------- output
// Bytes wait in buf[off, len) until flushed. A signal handler may write the
// rest of the buffer itself, so off and len are lock-free atomics, updated
// only after the bytes they cover are in place.
static char buf[1 << 16];
static std::atomic<int> len{0};
static std::atomic<int> off{0};
static bool linebuf;  // stdout is a terminal: flush at each newline
static con_sink_fn sink;

static volatile std::sig_atomic_t inflush;  // con_flush is writing
static volatile std::sig_atomic_t pending;  // a fatal signal came meanwhile

static void restore_tty();
[[noreturn]] static void die(int sig);

// Writes buf[off, len) to standard output; false on a closed pipe or other
// write error. With yield set it stops early once a fatal signal is
// pending. Safe in a signal handler.
static bool drain(bool yield) {
    for (;;) {
        const int o = off.load(std::memory_order_relaxed);
        const int n = len.load(std::memory_order_relaxed) - o;
        if (n <= 0) return true;
#if defined(_WIN32)
        const int w = _write(1, buf + o, static_cast<unsigned>(n));
#else
        const ssize_t w = write(1, buf + o, static_cast<std::size_t>(n));
#endif
        if (w > 0) {
            off.store(o + static_cast<int>(w), std::memory_order_relaxed);
        } else if (!(w < 0 && errno == EINTR)) {
            return false;
        }
        if (yield && pending) return true;
    }
}

void con_flush() {
    if (sink) {
        sink(buf, static_cast<std::size_t>(len.load(std::memory_order_relaxed)));
    } else {
        inflush = 1;
        const bool ok = drain(true);
        if (pending) {  // a signal came while writing: finish, then end by it
            drain(false);
            die(pending);
        }
        inflush = 0;
        if (!ok) {  // the reader has gone: end the run quietly
            restore_tty();
            _exit(0);
        }
    }
    off.store(0, std::memory_order_relaxed);
    len.store(0, std::memory_order_relaxed);
}

std::size_t con_buffered() {
    return static_cast<std::size_t>(len.load(std::memory_order_relaxed) - off.load(std::memory_order_relaxed));
}

void con_discard() {
    off.store(0, std::memory_order_relaxed);
    len.store(0, std::memory_order_relaxed);
}

void con_write(const char* p, std::size_t n) {
    const bool nl = linebuf && std::memchr(p, '\n', n);
    while (n > 0) {
        int l = len.load(std::memory_order_relaxed);
        if (l == static_cast<int>(sizeof buf)) {
            con_flush();
            l = 0;
        }
        const std::size_t room = sizeof buf - static_cast<std::size_t>(l);
        const std::size_t k = n < room ? n : room;
        std::memcpy(buf + l, p, k);
        std::atomic_signal_fence(std::memory_order_release);
        len.store(l + static_cast<int>(k), std::memory_order_relaxed);
        p += k;
        n -= k;
    }
    if (nl) con_flush();
}

void con_putc(int c) {
    int l = len.load(std::memory_order_relaxed);
    if (l == static_cast<int>(sizeof buf)) {
        con_flush();
        l = 0;
    }
    buf[l] = static_cast<char>(c);
    std::atomic_signal_fence(std::memory_order_release);
    len.store(l + 1, std::memory_order_relaxed);
    if (linebuf && c == '\n') con_flush();
}

void con_puts(const char* s) {
    con_write(s, std::strlen(s));
    con_putc('\n');
}

void con_printf(const char* fmt, ...) {
    char t[256];
    std::va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(t, sizeof t, fmt, ap);
    va_end(ap);
    if (n > 0) con_write(t, static_cast<std::size_t>(n) < sizeof t ? static_cast<std::size_t>(n) : sizeof t - 1);
}

con_sink_fn con_sink(con_sink_fn fn) {
    const con_sink_fn old = sink;
    sink = fn;
    return old;
}

// The fatal signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows Ctrl-C
// and Ctrl-Break, whose handler runs on a thread of its own): write what is
// buffered, give the terminal back, and end by the signal so the shell sees
// it. If con_flush is mid-write, leave the rest to it: it knows how far it
// got.
static void on_fatal(int sig) {
    if (inflush && !pending) {
        pending = sig;
        return;
    }
    if (!inflush) drain(false);
    die(sig);
}

// ------------------------------------------------------------------ keys
static con_keys_fn keys;
static bool ended;       // standard input has ended: never read again
static int keymode;      // 0 not yet known, 1 a terminal, 2 a stream of bytes
static int queued = -1;  // the scan code that follows an extended key's 0x00

void con_keys(con_keys_fn fn) {
    keys = fn;
    ended = false;
    queued = -1;
}

#if defined(_WIN32)  // { ------------------------------------------ Windows

static void restore_tty() {}

[[noreturn]] static void die(int sig) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // the runtime's default action: exit status 3
    _exit(3);
}

// A console, not a file, pipe or NUL (which _isatty also calls a device).
static bool console(int fd) {
    DWORD mode;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

void con_init() {
    _setmode(1, _O_BINARY);  // bytes reach files and pipes unchanged: no CR added before LF
    _setmode(0, _O_BINARY);  // and come from them unchanged: CR LF stays, Ctrl-Z is a byte
    linebuf = console(1);
    std::signal(SIGINT, on_fatal);
    std::signal(SIGBREAK, on_fatal);
    std::signal(SIGTERM, on_fatal);
}

// The runtime gives an extended key as 0x00 or 0xE0 and then its scan
// code; DOS gives 0x00 and the scan code, the scan code on the next read.
static int tty_key() {
    const int c = _getch();
    if (c == 0x03) std::raise(SIGINT);  // Ctrl-C stays the interrupt when it comes as a key
    if (c == 0x00 || c == 0xE0) {
        queued = _getch();
        return 0x00;
    }
    return c;
}

static int stream_key() {
    unsigned char c;
    if (_read(0, &c, 1) != 1) return -1;
    return c;
}

static bool stdin_tty() { return console(0); }

#else  // } { ---------------------------------------------------------- POSIX

static struct termios orig;                 // the terminal's own settings
static struct termios raw;                  // single-key mode
static volatile std::sig_atomic_t reading;  // raw is in force

static void restore_tty() {
    if (reading) tcsetattr(0, TCSANOW, &orig);
}

[[noreturn]] static void die(int sig) {
    restore_tty();
    reading = 0;
    signal(sig, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    raise(sig);
    _exit(128 + sig);
}

static void catch_signal(int sig, void (*fn)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = fn;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// Ctrl-Z in a key read: hand the terminal back while stopped, take single-
// key mode again on SIGCONT.
static void on_tstp(int) {
    const int e = errno;
    if (reading) tcsetattr(0, TCSANOW, &orig);
    signal(SIGTSTP, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT (an orphaned group does not stop)
    sigprocmask(SIG_BLOCK, &s, nullptr);
    catch_signal(SIGTSTP, on_tstp, SA_RESTART);
    if (reading) tcsetattr(0, TCSANOW, &raw);
    errno = e;
}

static void on_cont(int) {
    const int e = errno;
    if (reading) tcsetattr(0, TCSANOW, &raw);
    errno = e;
}

void con_init() {
    linebuf = isatty(1) != 0;
    // No SA_RESTART: a write blocked on a full pipe returns, so con_flush
    // can finish and end the run.
    catch_signal(SIGINT, on_fatal, 0);
    catch_signal(SIGTERM, on_fatal, 0);
    catch_signal(SIGHUP, on_fatal, 0);
    catch_signal(SIGQUIT, on_fatal, 0);
    catch_signal(SIGPIPE, SIG_IGN, 0);  // a closed pipe shows up as EPIPE
}

static bool stdin_tty() {
    if (!isatty(0) || tcgetattr(0, &orig) != 0) return false;
    raw = orig;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);  // no line editing, no echo, no Ctrl-V
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);            // Enter stays 0x0D; Ctrl-S, Ctrl-Q are keys
    raw.c_cc[VMIN] = 1;                                             // a read returns as soon as one byte arrives
    raw.c_cc[VTIME] = 0;
    // ISIG stays: Ctrl-C interrupts. OPOST stays: "\n" still starts a line.
    catch_signal(SIGTSTP, on_tstp, SA_RESTART);
    catch_signal(SIGCONT, on_cont, SA_RESTART);
    return true;
}

static int read_byte() {
    unsigned char c;
    ssize_t r;
    do r = read(0, &c, 1);
    while (r < 0 && errno == EINTR);
    return r == 1 ? c : -1;
}

// The next byte if it comes within 50 ms, else -1. A terminal sends the
// bytes of a key's sequence together; a person cannot type that fast.
static int next_byte() {
    pollfd p{0, POLLIN, 0};
    int r;
    do r = poll(&p, 1, 50);
    while (r < 0 && errno == EINTR);
    return r > 0 ? read_byte() : -1;
}

static int ahead = -1;  // a byte read after an Esc that is a key of its own

// One key in single-key mode. A lone Esc is 0x1B; a known sequence gives
// 0x00 now and its scan code on the next read; an unknown one is dropped
// whole and the read goes on.
static int raw_key() {
    for (;;) {
        int c = ahead;
        ahead = -1;
        if (c < 0) c = read_byte();
        if (c != 0x1B) return c == 0x7F ? 0x08 : c;  // Backspace as DOS gives it
        unsigned char s[32];
        int n = 0, k = key_partial;
        while (k == key_partial && n < static_cast<int>(sizeof s)) {
            const int b = next_byte();
            if (b < 0) break;
            s[n++] = static_cast<unsigned char>(b);
            k = key_scan(s, n);
        }
        if (n == 0) return 0x1B;
        if (k == key_plain || (k == key_partial && n == 1)) {  // Esc, then a key (as Alt+key sends)
            ahead = s[0];
            return 0x1B;
        }
        if (k > 0) {
            queued = k;
            return 0x00;
        }
    }
}

static int tty_key() {
    reading = 1;
    tcsetattr(0, TCSADRAIN, &raw);
    const int c = raw_key();
    tcsetattr(0, TCSADRAIN, &orig);
    reading = 0;
    return c;
}

static int stream_key() { return read_byte(); }

#endif  // }

// One key from the test seam, the terminal or the byte stream. The prompt
// the program wrote is flushed first so it is on screen while we wait.
static int key() {
    if (keys) {
        if (ended) return -1;
        const int c = keys();
        if (c < 0) ended = true;
        return c;
    }
    if (queued >= 0) {  // the second read of a pair: no wait, no terminal read
        const int c = queued;
        queued = -1;
        return c;
    }
    if (ended) return -1;
    con_flush();
    if (keymode == 0) keymode = stdin_tty() ? 1 : 2;
    const int c = keymode == 1 ? tty_key() : stream_key();
    if (c < 0) ended = true;
    return c;
}

int con_getch() { return key(); }

bool con_ended() { return ended && queued < 0; }

void con_idle() {
    con_flush();
    if (sink) sink(nullptr, 0);
    else
        for (;;) {
#if defined(_WIN32)
            Sleep(INFINITE);
#else
            pause();
#endif
        }
    std::abort();
}

// Shows the key, but not the two codes of an extended key: they would put
// a NUL and a stray letter (48h is "H" for Up) on the screen.
int con_getche() {
    const bool second = queued >= 0;  // this read gives a pair's scan code
    const int c = key();
    if (c >= 0 && !second && queued < 0) con_putc(c);  // queued now: c is a pair's 0x00
    return c;
}
