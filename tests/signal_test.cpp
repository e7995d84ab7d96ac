// Signals and limits at the moment they come: keys read in bulk given back
// to the key, a file-size limit as a write error, signals the caller
// ignores or blocks, every terminating signal ending the run as SIGTERM
// does, and the trace's last lines written out. A promise about a moment
// is tried at random moments, in loops of runs that must never fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child.h"
#include "expected.h"
#include "runner.h"
#include "writers.h"

namespace {

int output(const std::string& name) { return open(in_scratch(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); }

long offset(int fd) { return static_cast<long>(lseek(fd, 0, SEEK_CUR)); }

// Waits up to 10 s for tamrel to read the file open as fd: its offset
// leaves 0 once the first key read has taken a chunk of it.
bool reading(int fd) {
    for (int i = 0; i < 10000 && offset(fd) == 0; ++i) usleep(1000);
    return offset(fd) != 0;
}

std::mt19937& rng() {
    static std::mt19937 r{std::random_device{}()};
    return r;
}

// Sleeps a random time of up to us microseconds, and says how long.
int pause_up_to(int us) {
    const int t = std::uniform_int_distribution<int>(0, us)(rng());
    std::this_thread::sleep_for(std::chrono::microseconds(t));
    return t;
}

// Letters, and now and then a newline.
std::string letters(std::size_t n) {
    return writers::drawn(n, 2026,
                          [](std::uint32_t r) { return r % 27 == 26 ? '\n' : static_cast<char>('a' + r % 27); });
}

// Copies each key to the output until a 00h key or the end of input (as
// examples/filter.com).
const bytes filter = {
    0xB8, 0x00, 0x08,  // MOV AX, 0800h     read a key without echo; AL := 00h
    0xCD, 0x21,        // INT 21h           AX := key (at the end: still 00h)
    0x88, 0xC2,        // MOV DL, AL
    0x88, 0xC4,        // MOV AH, AL        the key as a function: 00h ends
    0xCD, 0x21,        // INT 21h
    0xB4, 0x02,        // MOV AH, 02h
    0xCD, 0x21,        // INT 21h           write the key
    0xEB, 0xEF,        // JMP 0000
};

using writers::loop_lines;
using writers::loop_output;
using writers::one_key_then;

// After the key, the unsupported function 4Ch for ever: the key's byte may
// sit in the output buffer when a signal comes.
const bytes key_then_idle = one_key_then({
    0xB4, 0x4C,  // MOV AH, 4Ch
    0xCD, 0x21,  // INT 21h     does nothing
    0xEB, 0xFC,  // JMP 000C
});

// After the key, a 60,000-byte string for ever.
bytes key_then_strings() {
    bytes b = one_key_then({
        0xB4, 0x09,        // MOV AH, 09h
        0xBA, 0x13, 0x01,  // MOV DX, 0113h
        0xCD, 0x21,        // INT 21h     write the string
        0xEB, 0xFC,        // JMP 000F
    });
    b.insert(b.end(), 60000, '.');
    b.push_back('$');
    return b;
}

// Whether sig is in the mask on the line field ("SigIgn:", "SigCgt:") of
// /proc/pid/status; none where there is nothing to ask (no /proc, or the
// process has gone). One read(), fast enough for a loop that spins on it.
bool proc_mask(pid_t pid, const char* field, int sig, bool none) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return none;
    char b[4096];
    const ssize_t n = read(fd, b, sizeof b - 1);
    close(fd);
    if (n <= 0) return none;
    b[n] = 0;
    const char* c = std::strstr(b, field);
    if (!c) return none;
    return (std::strtoull(c + std::strlen(field), nullptr, 16) >> (sig - 1)) & 1;
}

// Whether the process pid ignores sig (true where there is no /proc to ask).
bool ignores(pid_t pid, int sig) { return proc_mask(pid, "SigIgn:", sig, true); }

// Sets the file-size limit of the child to n bytes.
std::function<void()> file_limit(rlim_t n) {
    return [n] {
        rlimit l{n, n};
        setrlimit(RLIMIT_FSIZE, &l);
    };
}

}  // namespace

// However the signal falls between the reads of a filter's keys, the file's
// offset is the first key the program did not take: the output is a prefix
// of the keys, and at most the one key in hand is taken and not yet written.
TEST(Signals, BulkRead_SigintAtRandom_OffsetIsTheFirstKeyNotTaken) {
    if (foreign()) GTEST_SKIP() << "the offset of a file shared with a POSIX signal's target; TAMREL_CMD is set";
    const std::string keys = letters(16 << 20);
    const std::string image = write_image("filter.com", filter);
    {
        const int f = open_input("bulk.in", keys);
        fdatasync(f);  // on the disk, so that its pages can leave the cache
        close(f);
    }
    for (int run = 0; run < 40; ++run) {
        const int in = open(in_scratch("bulk.in").c_str(), O_RDONLY);
        // Out of the page cache, and no read-ahead: each 64 KiB read then
        // waits for the disk, so the signals often fall in one.
        posix_fadvise(in, 0, 0, POSIX_FADV_DONTNEED);
        posix_fadvise(in, 0, 0, POSIX_FADV_RANDOM);
        const int out = output("bulk.out");
        child p(image, in, out);
        close(out);
        ASSERT_TRUE(reading(in));
        const int t = pause_up_to(30000);
        kill(p.pid, SIGINT);
        const int status = p.finish();
        const long at = offset(in);
        close(in);
        std::string got = slurp(in_scratch("bulk.out"));
        SCOPED_TRACE("run " + std::to_string(run) + ", SIGINT " + std::to_string(t) + " us after the first read");
        if (status == 0) {  // the run was over before the signal came
            EXPECT_EQ(got, keys + normal);
            EXPECT_EQ(at, static_cast<long>(keys.size()));
            continue;
        }
        EXPECT_EQ(status, 128 + SIGINT);
        ASSERT_LE(got.size(), keys.size());
        EXPECT_TRUE(got == keys.substr(0, got.size())) << "the output is not a prefix of the keys";
        EXPECT_GE(at, static_cast<long>(got.size()));
        EXPECT_LE(at, static_cast<long>(got.size()) + 1);
    }
}

// A file-size limit (ulimit -f) on standard output is a write error like a
// full disk: everything up to the limit written, one line on standard
// error, status 1, the keys not taken given back.
TEST(Limits, FileSizeLimit_OnStdout_IsAWriteError) {
    if (foreign()) GTEST_SKIP() << "a POSIX resource limit; TAMREL_CMD is set";
    struct row {
        const char* name;
        rlim_t limit;
    };
    const std::string image = write_image("strings.com", key_then_strings());
    for (const row& r : {row{"within the first buffer", 1000}, row{"after many buffers", 1 << 20}}) {
        SCOPED_TRACE(r.name);
        const int in = open_input("limit.in", "abc");
        const int out = output("limit.out");
        child p(image, in, out, file_limit(r.limit));
        close(out);
        EXPECT_EQ(p.finish(), 1);
        EXPECT_EQ(p.stderr_text(), std::string("tamrel: cannot write output: ") + std::strerror(EFBIG) + "\n");
        EXPECT_EQ(offset(in), 1);
        close(in);
        std::string want = "a";  // (appended: g++ 12 warns wrongly about "a" + std::string)
        want.append(r.limit - 1, '.');
        EXPECT_EQ(slurp(in_scratch("limit.out")), want);
    }
}

// At its limit the trace stops with its one line, and the run goes on
// untraced: the output reaches its reader as without the trace.
TEST(Limits, FileSizeLimit_OnTheTrace_RunGoesOnUntraced) {
    if (foreign()) GTEST_SKIP() << "a POSIX resource limit; TAMREL_CMD is set";
    const std::string image = write_image("loop.com", loop_lines);
    setenv("TAMREL_TRACE", "limit.trace", 1);
    int o[2];
    ASSERT_EQ(pipe(o), 0);
    const int in = open("/dev/null", O_RDONLY);
    child p(image, in, o[1], file_limit(50000));
    unsetenv("TAMREL_TRACE");
    close(in);
    close(o[1]);
    EXPECT_EQ(read_for(o[0], 100000), loop_output(100000));
    close(o[0]);  // the reader goes away, as head -c does
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(p.stderr_text(),
              "tamrel: cannot write trace file limit.trace: " + std::string(std::strerror(EFBIG)) + "\n");
    EXPECT_EQ(slurp(in_scratch("limit.trace")).size(), 50000u);
}

// nohup, and the background jobs of a shell without job control, leave
// signals ignored for tamrel: they stay ignored once tamrel runs, and one
// sent then does not end the run, which SIGTERM then ends.
TEST(Signals, IgnoredByTheCaller_StayIgnored) {
    if (foreign()) GTEST_SKIP() << "POSIX signals; TAMREL_CMD is set";
    const std::string image = write_image("a4c.com", writers::a_then_4c);
    for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1}) {
        for (int run = 0; run < 5; ++run) {
            SCOPED_TRACE(strsignal(sig));
            int o[2];
            ASSERT_EQ(pipe(o), 0);
            const int in = open("/dev/null", O_RDONLY);
            child p(image, in, o[1], [sig] { signal(sig, SIG_IGN); });
            close(in);
            close(o[1]);
            EXPECT_EQ(read_for(o[0], 1), "A");
            EXPECT_TRUE(ignores(p.pid, sig));
            pause_up_to(20000);
            kill(p.pid, sig);
            kill(p.pid, SIGTERM);
            EXPECT_EQ(p.finish(), 128 + SIGTERM);
            close(o[0]);
        }
    }
}

// The flush timer and the signals tamrel catches work though the caller
// blocked them: output reaches a pipe while the program idles, a reader
// that goes away is noticed, and SIGTERM ends the run.
TEST(Signals, BlockedByTheCaller_TimerAndSignalsStillWork) {
    if (foreign()) GTEST_SKIP() << "POSIX signals; TAMREL_CMD is set";
    const std::string image = write_image("a4c.com", writers::a_then_4c);
    const auto block = [] {
        sigset_t s;
        sigemptyset(&s);
        for (const int sig : {SIGALRM, SIGTERM, SIGINT}) sigaddset(&s, sig);
        sigprocmask(SIG_BLOCK, &s, nullptr);
    };
    for (const bool close_early : {false, true}) {
        SCOPED_TRACE(close_early ? "reader goes away" : "SIGTERM");
        int o[2];
        ASSERT_EQ(pipe(o), 0);
        const int in = open("/dev/null", O_RDONLY);
        child p(image, in, o[1], block);
        close(in);
        close(o[1]);
        EXPECT_EQ(read_for(o[0], 1), "A");
        if (close_early) {
            close(o[0]);
            EXPECT_EQ(p.finish(), 0);
        } else {
            kill(p.pid, SIGTERM);
            EXPECT_EQ(p.finish(), 128 + SIGTERM);
            close(o[0]);
        }
    }
}

// Every signal whose default action ends the process ends a run as
// SIGTERM does, at any moment after the first key read: the output
// written out, the keys not taken given back, the end by that signal.
TEST(Signals, EveryTerminatingSignal_FlushesAndGivesKeysBack) {
    if (foreign()) GTEST_SKIP() << "POSIX signals; TAMREL_CMD is set";
    std::vector<int> sigs = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS};
#if defined(__linux__)
    sigs.insert(sigs.end(), {SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX});
#endif
    const std::string image = write_image("key-idle.com", key_then_idle);
    int run = 0, written = 0;
    for (const int sig : sigs) {
        for (int k = 0; k < 3; ++k, ++run) {
            const int in = open_input("sig.in", "abcdefgh");
            const int out = output("sig.out");
            child p(image, in, out);
            close(out);
            ASSERT_TRUE(reading(in));
            const int t = pause_up_to(20000);
            kill(p.pid, sig);
            SCOPED_TRACE("signal " + std::to_string(sig) + " " + strsignal(sig) + ", " + std::to_string(t) +
                         " us after the first read");
            EXPECT_EQ(p.finish(), 128 + sig);
            EXPECT_EQ(p.stderr_text(), "");
            // A signal in the few instructions between the read and the
            // write of its key finds nothing written yet: then the key is
            // given back too, or counted as taken, but never half of it.
            const long at = offset(in);
            const std::string got = slurp(in_scratch("sig.out"));
            EXPECT_TRUE((got == "a" && at == 1) || (got.empty() && (at == 0 || at == 1))) << at << " \"" << got << '"';
            written += got == "a";
            close(in);
        }
    }
    // Those few instructions are a tiny part of the time the signal can come in.
    EXPECT_GE(written, run * 3 / 4);
}

// SIGTERM in a long lap of the trace: the lines buffered since the last
// flush (before the lap's INT 21h) are written out too, so the trace ends
// where the run was, a whole line, not at the same line every time. The
// lap's lines (about 450) nearly fill the trace's buffer, which is written
// only before the INT. Making the lines takes less time than the write, and
// a signal comes most often during the write (then the trace ends before
// the INT), so the runs go on past 20, up to 200, until two ends differ.
TEST(Signals, TraceOnSigterm_EndsWhereTheRunWas) {
    if (foreign()) GTEST_SKIP() << "POSIX signals; TAMREL_CMD is set";
    bytes lap = {0xB4, 0x4C};  // MOV AH, 4Ch
    // Blocks of 61 moves, each followed by a jump over its rung: from the
    // end of the lap the rungs lead back, block by block, to 0002.
    const int blocks = 7;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < 61; ++i)  // MOV AL..BL, i
            lap.insert(lap.end(), {static_cast<std::uint8_t>(0xB0 + i % 4), static_cast<std::uint8_t>(i)});
        lap.insert(lap.end(), {0xEB, 0x02});                                        // JMP over the rung
        lap.insert(lap.end(), {0xEB, static_cast<std::uint8_t>(b ? 0x80 : 0x82)});  // rung: the one before, or 0002
    }
    lap.insert(lap.end(), {0xCD, 0x21});  // INT 21h: nothing done
    lap.insert(lap.end(), {0xEB, 0xFA});  // JMP to the last rung
    const std::string image = write_image("lap.com", lap);
    std::set<std::string> lasts;
    for (int run = 0; run < 20 || (lasts.size() < 2 && run < 200); ++run) {
        unlink(in_scratch("lap.trace").c_str());
        setenv("TAMREL_TRACE", "lap.trace", 1);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        child p(image, in, out);
        unsetenv("TAMREL_TRACE");
        close(in);
        close(out);
        struct stat st {};
        for (int i = 0; i < 10000 && (stat(in_scratch("lap.trace").c_str(), &st) != 0 || st.st_size == 0); ++i)
            usleep(1000);
        pause_up_to(20000);
        kill(p.pid, SIGTERM);
        EXPECT_EQ(p.finish(), 128 + SIGTERM);
        const std::string t = slurp(in_scratch("lap.trace"));
        ASSERT_FALSE(t.empty());
        ASSERT_EQ(t.back(), '\n') << "run " << run << ": the last line is cut";
        const std::size_t b = t.rfind('\n', t.size() - 2);
        lasts.insert(t.substr(b == std::string::npos ? 0 : b + 1, 9));  // its offset and address
    }
    EXPECT_GE(lasts.size(), 2u) << "every trace ended at " << *lasts.begin();
}

// A run that waits for a key has written every line before the read's
// own: whoever watches the trace sees where the run waits. The key then
// ends the wait, and the read's line follows.
TEST(Signals, TraceWaitingForAKey_ShowsEveryLineBefore) {
    if (foreign()) GTEST_SKIP() << "a pipe held open; TAMREL_CMD is set";
    bytes b;
    for (int i = 0; i < 300; ++i)
        b.insert(b.end(), {static_cast<std::uint8_t>(0xB0 + i % 4), static_cast<std::uint8_t>(i)});
    b.insert(b.end(), {0xB4, 0x08, 0xCD, 0x21, 0xCD, 0x20});  // 08h, then INT 20h
    const std::string image = write_image("wait.com", b);
    const std::string path = in_scratch("wait.trace");
    unlink(path.c_str());
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    const int out = open("/dev/null", O_WRONLY);
    setenv("TAMREL_TRACE", "wait.trace", 1);
    child p(image, keys[0], out);
    unsetenv("TAMREL_TRACE");
    close(keys[0]);
    close(out);
    const auto lines = [&] {
        const std::string t = slurp(path);
        return static_cast<int>(std::count(t.begin(), t.end(), '\n'));
    };
    for (int i = 0; i < 10000 && lines() < 301; ++i) usleep(1000);
    usleep(20000);  // nothing more comes while it waits
    EXPECT_EQ(lines(), 301);
    const std::string t = slurp(path);
    EXPECT_NE(t.find("mov ah,0x8 "), std::string::npos);
    EXPECT_EQ(t.find("int 0x21"), std::string::npos);
    ASSERT_EQ(write(keys[1], "k", 1), 1);
    close(keys[1]);
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(lines(), 303);
    unlink(path.c_str());
}

// A filter traced to a file, ended by SIGTERM or SIGINT at a random moment
// of its run (output, key reads, the trace's full buffers and its writes):
// the trace is always a prefix of the whole run's trace, in whole lines,
// and the output a prefix of the whole run's output.
TEST(Signals, TraceAtRandomMoments_IsAPrefix) {
    if (foreign()) GTEST_SKIP() << "POSIX signals; TAMREL_CMD is set";
    const std::string image = write_image("filter.com", {0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0x88, 0xC4, 0xCD,
                                                         0x21, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xEF});
    const std::string keys = letters(6000) + '\0';
    const auto traced = [&](const std::string& trace, int sig, int us) {
        unlink(in_scratch(trace).c_str());
        const int in = open_input("prefix.in", keys);
        const int out = output("prefix.out");
        setenv("TAMREL_TRACE", trace.c_str(), 1);
        child p(image, in, out);
        unsetenv("TAMREL_TRACE");
        close(in);
        close(out);
        if (sig) {
            std::this_thread::sleep_for(std::chrono::microseconds(us));
            kill(p.pid, sig);
        }
        return p.finish();
    };
    // The moments fall within the time a whole run takes here, so that a
    // fast machine still sees runs cut short.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(traced("whole.trace", 0, 0), 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const int span = std::max(100, static_cast<int>(took.count() * 3 / 4));
    const std::string whole = slurp(in_scratch("whole.trace"));
    const std::string all = slurp(in_scratch("prefix.out"));
    ASSERT_GT(whole.size(), 4u << 20);  // 42,000 lines
    ASSERT_EQ(all.substr(0, 100), keys.substr(0, 100));
    int cut = 0;
    for (int run = 0; run < 40; ++run) {
        const int sig = run % 2 ? SIGINT : SIGTERM;
        const int t = std::uniform_int_distribution<int>(0, span)(rng());
        const int status = traced("cut.trace", sig, t);
        SCOPED_TRACE("run " + std::to_string(run) + ", signal " + std::to_string(sig) + " after " + std::to_string(t) +
                     " us");
        const std::string got = slurp(in_scratch("cut.trace"));
        const std::string out = slurp(in_scratch("prefix.out"));
        ASSERT_TRUE(status == 0 || status == 128 + sig) << status;
        ASSERT_TRUE(got.empty() || got.back() == '\n') << "the last line is cut";
        ASSERT_TRUE(whole.compare(0, got.size(), got) == 0) << "not a prefix, at " << got.size() << " bytes";
        ASSERT_TRUE(all.compare(0, out.size(), out) == 0) << "the output is not a prefix";
        cut += status != 0;
    }
    unlink(in_scratch("whole.trace").c_str());
    unlink(in_scratch("cut.trace").c_str());
    EXPECT_GE(cut, 10) << "runs ended by the signal, of 40";
}

namespace {

// Bytes waiting in a pipe or FIFO, read end fd.
int waiting(int fd) {
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Waits up to 10 s until the pipe with read end fd holds at least n bytes.
bool holds(int fd, int n) {
    for (int i = 0; i < 10000 && waiting(fd) < n; ++i) usleep(1000);
    return waiting(fd) >= n;
}

// Everything in the pipe now, without waiting for more.
std::string take(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string s;
    char b[65536];
    for (ssize_t n; (n = read(fd, b, sizeof b)) > 0;) s.append(b, static_cast<std::size_t>(n));
    return s;
}

// Sends sig and waits for the end: the status, and the seconds it took.
std::pair<int, double> stop(child& p, int sig) {
    const auto t0 = std::chrono::steady_clock::now();
    kill(p.pid, sig);
    siginfo_t i{};
    for (int n = 0; n < 3000; ++n, usleep(1000)) {  // a run still there after 3 s hangs: it is killed
        i.si_pid = 0;
        if (waitid(P_PID, static_cast<id_t>(p.pid), &i, WEXITED | WNOHANG | WNOWAIT) == 0 && i.si_pid != 0) break;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (i.si_pid == 0) kill(p.pid, SIGKILL);
    return {p.finish(), took};
}

}  // namespace

// A reader that has stopped reading (`tamrel a.com | less` at its first
// page) holds up the last writes of a fatal signal only briefly: the run
// ends by the signal, and what reached the pipe is a prefix of the output.
// (1 s is a bound that tells a hang, not a measure of speed.) Under wine
// a SIGINT is the Windows program's Ctrl-C, which ends it with status 3.
TEST(Signals, StalledReader_SignalEndsTheRunAllTheSame) {
    const std::string image = write_image("lines.com", loop_lines);
    const std::string endless = loop_output(4u << 20);
    int run = 0;
    const std::vector<int> sigs = foreign() ? std::vector<int>{SIGINT} : std::vector<int>{SIGTERM, SIGINT};
    for (const int sig : sigs) {
        for (int k = 0; k < 5; ++k, ++run) {
            int o[2];
            ASSERT_EQ(pipe(o), 0);
            const int in = open("/dev/null", O_RDONLY);
            child p(image, in, o[1]);
            close(in);
            close(o[1]);
            ASSERT_TRUE(holds(o[0], 65536));
            const int t = pause_up_to(30000);  // the pipe is full by then, or nearly
            SCOPED_TRACE(std::string(strsignal(sig)) + ", run " + std::to_string(run) + ", " + std::to_string(t) +
                         " us after the first 64 KiB");
            const auto [status, took] = stop(p, sig);
            EXPECT_EQ(status, foreign() ? 3 : 128 + sig);
            EXPECT_LT(took, 1.0);
            EXPECT_EQ(p.stderr_text(), "");
            const std::string got = take(o[0]);
            close(o[0]);
            ASSERT_LE(got.size(), endless.size());
            EXPECT_TRUE(got == endless.substr(0, got.size())) << "not a prefix of the output";
        }
    }
}

// The same with the trace going into a FIFO nobody reads.
TEST(Signals, StalledTraceReader_SignalEndsTheRunAllTheSame) {
    if (foreign()) GTEST_SKIP() << "POSIX signals and a FIFO; TAMREL_CMD is set";
    const std::string image = write_image("lines.com", loop_lines);
    const std::string fifo = in_scratch("stalled.trace");
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int run = 0;
    for (const int sig : {SIGTERM, SIGINT}) {
        for (int k = 0; k < 3; ++k, ++run) {
            const int r = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // there, but never read
            ASSERT_GE(r, 0);
            setenv("TAMREL_TRACE", "stalled.trace", 1);
            const int in = open("/dev/null", O_RDONLY);
            const int out = open("/dev/null", O_WRONLY);
            child p(image, in, out);
            unsetenv("TAMREL_TRACE");
            close(in);
            close(out);
            ASSERT_TRUE(holds(r, 32768));
            const int t = pause_up_to(30000);
            SCOPED_TRACE(std::string(strsignal(sig)) + ", run " + std::to_string(run) + ", " + std::to_string(t) +
                         " us after the first 32 KiB");
            const auto [status, took] = stop(p, sig);
            EXPECT_EQ(status, 128 + sig);
            EXPECT_LT(took, 1.0);
            EXPECT_EQ(p.stderr_text(), "");
            close(r);
        }
    }
    unlink(fifo.c_str());
}

// The same with a terminal nobody reads (a window that shows nothing
// more, a terminal held with Ctrl-S): under wine the console's own writes
// to the terminal wait, and a SIGINT is its Ctrl-C.
TEST(Signals, StalledTerminal_SignalEndsTheRunAllTheSame) {
    const std::string image = write_image("lines.com", loop_lines);
    const std::vector<int> sigs = foreign() ? std::vector<int>{SIGINT} : std::vector<int>{SIGTERM, SIGINT};
    int run = 0;
    for (const int sig : sigs) {
        for (int k = 0; k < 3; ++k, ++run) {
            const int m = posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(m, 0);
            ASSERT_EQ(grantpt(m), 0);
            ASSERT_EQ(unlockpt(m), 0);
            const std::string tty = ptsname(m);
            const int t = open(tty.c_str(), O_RDWR | O_NOCTTY);
            ASSERT_GE(t, 0);
            child p(image, t, t, [tty] {
                setsid();
                const int c = open(tty.c_str(), O_RDWR);  // the session's controlling terminal
                ioctl(c, TIOCSCTTY, 0);
                close(c);
            });
            close(t);
            // Stalled once the terminal holds no more for a while.
            int was = -1, now = 0;
            for (int i = 0; i < 500 && (now == 0 || now != was); ++i) {
                was = now;
                usleep(20000);
                now = waiting(m);
            }
            ASSERT_GT(now, 0);
            SCOPED_TRACE(std::string(strsignal(sig)) + ", run " + std::to_string(run));
            const auto [status, took] = stop(p, sig);
            EXPECT_EQ(status, foreign() ? 3 : 128 + sig);
            EXPECT_LT(took, 1.0);
            close(m);
        }
    }
}

namespace {

// Whether the process pid has a handler for sig (false where there is
// none to ask, or it has gone).
bool catches(pid_t pid, int sig) { return proc_mask(pid, "SigCgt:", sig, false); }

}  // namespace

// Signals at the very start of a run: sent while tamrel sets up its
// handlers (as soon as the first of them shows), or already waiting,
// blocked, when it starts. A SIGPIPE never ends the run (it is ignored),
// and a SIGTERM or SIGINT ends it by that signal, its output a prefix.
TEST(Signals, BurstAtStart_NeverKilledBySigpipe) {
    if (foreign()) GTEST_SKIP() << "POSIX signals; TAMREL_CMD is set";
    const std::string image = write_image("a4c.com", writers::a_then_4c);
    const bool proc = access("/proc/self/status", R_OK) == 0;
    for (int run = 0; run < 200; ++run) {
        const int sig = run % 2 ? SIGINT : SIGTERM;
        const bool waiting_at_start = run % 10 == 9 || !proc;
        SCOPED_TRACE("run " + std::to_string(run) + ", " + strsignal(sig) +
                     (waiting_at_start ? " waiting at the start" : " during the set-up"));
        int o[2];
        ASSERT_EQ(pipe(o), 0);
        const int in = open("/dev/null", O_RDONLY);
        const auto pending = [sig] {  // blocked and sent before tamrel starts: it finds them waiting
            sigset_t s;
            sigemptyset(&s);
            sigaddset(&s, SIGPIPE);
            sigaddset(&s, sig);
            sigprocmask(SIG_BLOCK, &s, nullptr);
            for (int i = 0; i < 3; ++i) kill(getpid(), SIGPIPE);
            kill(getpid(), sig);
        };
        child p(image, in, o[1], waiting_at_start ? std::function<void()>(pending) : std::function<void()>());
        close(in);
        close(o[1]);
        if (!waiting_at_start) {
            // SIGHUP is the first signal tamrel catches; the child before
            // tamrel starts catches none.
            for (int i = 0; i < 2000000 && !catches(p.pid, SIGHUP); ++i) {
            }
            for (int i = 0; i < 3; ++i) kill(p.pid, SIGPIPE);
            kill(p.pid, sig);
        }
        const int status = p.finish();
        EXPECT_NE(status, 128 + SIGPIPE);
        EXPECT_EQ(status, 128 + sig);
        EXPECT_EQ(p.stderr_text(), "");
        const std::string got = take(o[0]);
        close(o[0]);
        EXPECT_TRUE(got.empty() || got == "A") << got;
    }
}
