// The console on POSIX: write(2) and read(2) on the standard descriptors,
// single-key mode through termios, the signal handlers, and the flush
// timer (setitimer, whose SIGALRM handler only sets a flag).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/cp932.h"
#include "console/keys.h"
#include "console/sys.h"

static struct termios orig;                 // the terminal's own settings
static struct termios raw;                  // single-key mode
static volatile std::sig_atomic_t reading;  // raw is in force: from the first key read to the end
static volatile std::sig_atomic_t taken;    // raw was set once: the end restores orig
static bool outpipe;                        // standard output is a pipe or socket
static bool outsock;                        // standard output is a socket
static short peergone;                      // poll's event for a socket's peer that has closed (or 0)
static bool timing;                         // the flush timer is set up
static sigset_t ours;                       // the signals tamrel catches
static sigset_t held;                       // the caller's signal mask, from before sys_hold
static bool holding;                        // sys_hold has blocked the signals sys_init sets
static volatile std::sig_atomic_t ending;   // sys_last was called: the timer is the end's
static volatile std::sig_atomic_t late;     // the end's time for writing is up
static timespec deadline;                   // when it is up (CLOCK_MONOTONIC)

// The signals whose default action ends the process, each of which ends a
// run as SIGTERM does. Those that tell of a fault in tamrel itself (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT) keep their default action: the
// state they come from is not one to write from. SIGALRM is the flush timer;
// SIGPIPE and SIGXFSZ are ignored, so that a write tells of them instead.
// clang-format off
static const int fatal[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#if defined(__linux__)
    SIGIO, SIGPWR, SIGSTKFLT,  // (SIGIO is SIGPOLL; on the BSDs it is ignored by default)
#endif
};
// clang-format on

static void catch_signal(int sig, void (*fn)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = fn;
    sa.sa_flags = flags;
    sa.sa_mask = ours;  // no handler of ours runs inside another
    sigaction(sig, &sa, nullptr);
}

// A signal the caller ignores stays ignored (nohup, the background jobs of
// a shell without job control); any other gets fn. Whether it did.
static bool catch_unless_ignored(int sig, void (*fn)(int), int flags) {
    struct sigaction was;
    if (sigaction(sig, nullptr, &was) != 0) return false;
    if (!(was.sa_flags & SA_SIGINFO) && was.sa_handler == SIG_IGN) return false;
    catch_signal(sig, fn, flags);
    return true;
}

static void unblock(int sig) {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
}

// Every signal whose handler sys_init sets: the fatal ones, the flush
// timer's, and the two it ignores.
static void handled(sigset_t& s) {
    sigemptyset(&s);
    for (const int sig : fatal) sigaddset(&s, sig);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&s, sig);
#endif
    sigaddset(&s, SIGALRM);
    sigaddset(&s, SIGPIPE);
    sigaddset(&s, SIGXFSZ);
}

// A signal that comes before its handler is set then waits, and sys_init
// takes it once the handler is there: a SIGPIPE is dropped, a SIGTERM ends
// the run as it would later.
void sys_hold() {
    if (holding) return;
    sigset_t s;
    handled(s);
    holding = sigprocmask(SIG_BLOCK, &s, &held) == 0;
}

static void on_alarm(int) { con_due = 1; }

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

sys_out sys_init() {
    sys_hold();  // where main did not already
    handled(ours);
    sigdelset(&ours, SIGPIPE);
    sigdelset(&ours, SIGXFSZ);
    sigaddset(&ours, SIGTSTP);
    sigaddset(&ours, SIGCONT);
    catch_signal(SIGPIPE, SIG_IGN, 0);  // a closed pipe shows up as EPIPE
    catch_signal(SIGXFSZ, SIG_IGN, 0);  // a file-size limit as EFBIG: a write error
    // The signals tamrel relies on are unblocked at the end: the mask the
    // caller left is not tamrel's to keep. Every other stays as it was.
    sigset_t mask = held;
    if (!holding) sigprocmask(SIG_SETMASK, nullptr, &mask);
    // No SA_RESTART: a write blocked on a full pipe returns, so con_flush
    // can finish and end the run.
    for (const int sig : fatal)
        if (catch_unless_ignored(sig, con_fatal, 0)) sigdelset(&mask, sig);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        if (catch_unless_ignored(sig, con_fatal, 0)) sigdelset(&mask, sig);
#endif
    // The flush timer is tamrel's own, whatever the caller did with SIGALRM.
    // It only sets a flag; reads and writes it interrupts go on.
    catch_signal(SIGALRM, on_alarm, SA_RESTART);
    sigdelset(&mask, SIGALRM);
    struct stat st;
    outpipe = fstat(1, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    outsock = outpipe && S_ISSOCK(st.st_mode);
#if defined(POLLRDHUP)
    // A TCP peer that closes sends only a FIN, which poll tells as POLLRDHUP
    // (a reset, or a UNIX socket's close, as a hang-up). Where standard
    // input is the same socket (inetd, ncat --exec), the FIN ends the keys
    // and the peer may well still read: the run goes on.
    struct stat in;
    if (outpipe && S_ISSOCK(st.st_mode) && !(fstat(0, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino))
        peergone = POLLRDHUP;
#endif
#if defined(F_GETPIPE_SZ) && defined(F_SETPIPE_SZ)
    // A pipe of the system's default 16 pages holds one buffer: a writer
    // faster than its reader then waits for the reader's every read, and
    // the two take turns. A larger pipe lets them overlap. A size the
    // caller chose is kept; where the system refuses, the pipe stays.
    if (outpipe && fcntl(1, F_GETPIPE_SZ) == 16 * sysconf(_SC_PAGESIZE)) fcntl(1, F_SETPIPE_SZ, 1 << 20);
#endif
    timing = true;
    sys_timer(true);
    const bool tty = isatty(1) != 0;
    const bool utf8 = utf8_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    sigprocmask(SIG_SETMASK, &mask, nullptr);  // a signal that came meanwhile is taken here
    holding = false;
    return {tty, tty && utf8 ? text_utf8 : text_cp932};
}

// Every 50 ms while the run goes on, so output waits at most about that.
void sys_timer(bool on) {
    if (!timing || ending) return;
    struct itimerval v;
    std::memset(&v, 0, sizeof v);
    if (on) v.it_interval.tv_usec = v.it_value.tv_usec = 50000;
    setitimer(ITIMER_REAL, &v, nullptr);
}

// Waits until fd can be read (in) or written, for at most ms milliseconds
// (-1: for ever): > 0 when it can, 0 when the time ran out, -1 with errno
// set (EINTR when a signal came). A terminal is waited on with select,
// since poll on macOS does not take one; pipes, sockets and the rest with
// poll, which has no limit on the descriptor's number. Signal-safe.
static int await(int fd, bool in, int ms) {
    struct stat st;
    if (fd < FD_SETSIZE && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) {
        fd_set s;
        FD_ZERO(&s);
        FD_SET(fd, &s);
        timeval t{ms / 1000, ms % 1000 * 1000};
        return select(fd + 1, in ? &s : nullptr, in ? nullptr : &s, nullptr, ms < 0 ? nullptr : &t);
    }
    pollfd p{fd, static_cast<short>(in ? POLLIN : POLLOUT), 0};
    const int r = poll(&p, 1, ms);
    if (r > 0 && (p.revents & POLLNVAL)) {
        errno = EBADF;
        return -1;
    }
    return r;
}

// A descriptor the caller made non-blocking has nothing to give or no room.
static bool again(int e) { return e == EAGAIN || e == EWOULDBLOCK; }

// Only the end's own timer ends its time: a SIGALRM from outside that
// comes sooner cuts a write short, which then goes on.
static void on_late(int) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec)) late = 1;
}

// The end's writes get 80 ms. The timer then goes off every 5 ms, each
// time cutting short the write under way (a blocked write returns what it
// wrote, or EINTR), so even one that began just after the time was up
// waits no longer than that. The descriptor's own flags stay as they are.
void sys_last() {
    if (ending) return;
    ending = 1;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += 80000000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_nsec -= 1000000000;
        ++deadline.tv_sec;
    }
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_late;  // no SA_RESTART
    sigfillset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    struct itimerval v;
    std::memset(&v, 0, sizeof v);
    v.it_value.tv_usec = 80000;
    v.it_interval.tv_usec = 5000;
    setitimer(ITIMER_REAL, &v, nullptr);
    unblock(SIGALRM);  // in a handler of ours, blocked with the rest
}

// The handlers run on the thread they interrupt.
void sys_stop() {}
void sys_go() {}

static bool hung(const pollfd& p) { return p.revents & (POLLERR | POLLHUP | peergone); }

// A non-blocking descriptor (its flag belongs to the caller, and stays)
// is written as a blocking one would be: tamrel waits until there is room.
// A wait that a signal cuts short gives EINTR, so that the caller sees
// whether a fatal signal is pending.
static long put(int fd, const char* p, std::size_t n) {
    for (;;) {
        if (late) {
            errno = ETIMEDOUT;
            return -1;
        }
        const ssize_t w = write(fd, p, n);
        if (w >= 0 || !again(errno)) return w;
        if (await(fd, false, -1) < 0) return -1;
    }
}

// A socket is written without blocking (MSG_DONTWAIT, the descriptor's
// flags untouched): where it has no room, poll waits for room and for the
// peer's close together, so a peer that has gone (a shutdown of its
// sending side counts, as in sys_gone) ends the run though it reads no
// more. A write that finds room at once costs no more than write(2).
static long put_socket(const char* p, std::size_t n) {
    for (;;) {
        if (late) {
            errno = ETIMEDOUT;
            return -1;
        }
        const ssize_t w = send(1, p, n, MSG_DONTWAIT);
        if (w >= 0 || !again(errno)) return w;
        pollfd f{1, static_cast<short>(POLLOUT | peergone), 0};
        if (poll(&f, 1, -1) < 0) return -1;
        if (f.revents & peergone) {  // an error or hang-up the next send tells of itself
            errno = EPIPE;
            return -1;
        }
    }
}

long sys_write(const char* p, std::size_t n) { return outsock ? put_socket(p, n) : put(1, p, n); }

long sys_write_to(int fd, const char* p, std::size_t n) { return put(fd, p, n); }

// Waits until standard input can be read (a key, its end or an error):
// > 0, or -1 with errno set. Meanwhile a reader of standard output that
// goes away ends the run quietly, as in sys_idle: poll waits on both.
// (poll on macOS does not take a terminal: there select waits 50 ms at a
// time, and the hang-up is asked between.)
static int await_key() {
    if (!outpipe) return await(0, true, -1);
#if defined(__APPLE__)
    if (isatty(0)) {
        for (;;) {
            const int r = await(0, true, 50);
            if (r != 0) return r;
            if (sys_gone()) con_gone();
        }
    }
#endif
    for (;;) {
        pollfd f[2] = {{0, POLLIN, 0}, {1, peergone, 0}};
        if (poll(f, 2, -1) < 0) return -1;
        if (hung(f[1])) con_gone();
        if (f[0].revents) return 1;  // a key, the end, an error: the read tells which
        if (f[1].revents & POLLNVAL) return await(0, true, -1);
    }
}

// Where standard input is no regular file (whose reads never wait) and
// standard output a pipe or socket, each read waits in await_key first.
// EAGAIN is never the end of input: the read waits until a key can be read.
long sys_read(unsigned char* p, std::size_t n) {
    static int watch = -1;
    if (watch < 0) {
        struct stat st;
        watch = outpipe && !(fstat(0, &st) == 0 && S_ISREG(st.st_mode));
    }
    for (bool wait = watch;;) {
        if (wait && await_key() < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        const ssize_t r = read(0, p, n);
        if (r >= 0) return r;
        if (errno != EINTR && !again(errno)) return -1;
        wait = watch || errno != EINTR;
    }
}

// Opened without O_TRUNC, so that the check comes before anything is lost.
int sys_create(const char* path, const char* keep) {
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st, k;
    if (keep && fstat(fd, &st) == 0 && stat(keep, &k) == 0 && st.st_dev == k.st_dev && st.st_ino == k.st_ino) {
        close(fd);
        return -2;
    }
    // On 0, 1 or 2 (closed by the caller) the file would take their place.
    if (fd <= 2) {
        const int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        const int e = errno;
        close(fd);
        errno = e;
        fd = high;
    }
    // Emptied as O_TRUNC would: a regular file only (a FIFO or a terminal
    // has nothing to empty).
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        const int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

void sys_close(int fd) { close(fd); }

bool sys_stdin_tty() {
    if (!isatty(0) || tcgetattr(0, &orig) != 0) return false;
    raw = orig;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);  // no line editing, no echo, no Ctrl-V
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);            // Enter stays 0x0D; Ctrl-S, Ctrl-Q are keys
    raw.c_cc[VMIN] = 1;                                             // a read returns as soon as one byte arrives
    raw.c_cc[VTIME] = 0;
    // ISIG stays: Ctrl-C interrupts. OPOST stays: "\n" still starts a line.
    if (catch_unless_ignored(SIGTSTP, on_tstp, SA_RESTART)) unblock(SIGTSTP);
    catch_signal(SIGCONT, on_cont, SA_RESTART);
    unblock(SIGCONT);
    return true;
}

static int read_byte() {
    unsigned char c;
    return sys_read(&c, 1) == 1 ? c : -1;
}

// The next byte if it comes within 50 ms, else -1. A terminal sends the
// bytes of a key's sequence together; a person cannot type that fast.
static int next_byte() {
    int r;
    do r = await(0, true, 50);
    while (r < 0 && errno == EINTR);
    return r > 0 ? read_byte() : -1;
}

// Single-key mode, once taken at the first key read, stays until the run
// ends: keys typed while the program writes then wait, unechoed and
// unedited, for its next read, as a keyboard buffer holds them.
int sys_tty_key(int& queued) {
    if (!taken) {
        taken = 1;
        reading = 1;
        tcsetattr(0, TCSADRAIN, &raw);
    }
    return key_read(read_byte, next_byte, queued);
}

void sys_wide(const char*) {}  // POSIX texts are bytes: never text_wide

std::int64_t sys_tell() { return lseek(0, 0, SEEK_CUR); }

void sys_seek_to(std::int64_t at) { lseek(0, static_cast<off_t>(at), SEEK_SET); }

void sys_restore() {
    // reading first: SIGCONT from here on leaves the terminal alone, and a
    // fatal signal before the restore below makes it itself.
    reading = 0;
    if (taken) tcsetattr(0, TCSANOW, &orig);
}

bool sys_gone() {
    if (!outpipe) return false;
    pollfd p{1, peergone, 0};  // nothing else asked: only an error, hang-up or the peer's close is told
    return poll(&p, 1, 0) > 0 && hung(p);
}

void sys_error(const char* p, std::size_t n) {
    const ssize_t w = write(2, p, n);
    (void)w;
}

void sys_exit(int status) { _exit(status); }

void sys_die(int sig) {
    signal(sig, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// Sleeps in the kernel until a signal ends the process; on a pipe, poll
// also wakes when the reader closes it.
void sys_idle() {
    if (outpipe) {
        for (;;) {
            pollfd p{1, peergone, 0};
            if (poll(&p, 1, -1) < 0) continue;
            if (hung(p)) con_gone();
            if (p.revents & POLLNVAL) break;
        }
    }
    for (;;) pause();
}
