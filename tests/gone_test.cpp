// The ends that must come although nothing the program does brings them: a
// reader of the output that leaves while a key read waits or while a write
// waits for room, a trace path that names the program, and a SIGALRM from
// outside while the end's last writes wait for a slow reader.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child.h"
#include "files.h"
#include "runner.h"

// TAMREL_TRACE naming the program itself would empty it before it runs:
// the trace is refused with one line that says what to do instead, status
// 1 as for a trace that cannot be opened, and the program is left whole,
// whatever path names it (the same name, another spelling, a hard link).
TEST(Gone, TraceThatNamesTheProgram_RefusedAndTheProgramKept) {
    struct row {
        const char* trace;
        bool link;
    };
    const std::string image = write_image("self.com", hello);
    const std::string want = slurp(in_scratch(image));
    ASSERT_EQ(want.size(), hello.size());
    for (const row& r : {row{"self.com", false}, row{"./self.com", false}, row{"hard.com", true}}) {
        SCOPED_TRACE(r.trace);
        unlink(in_scratch("hard.com").c_str());
        if (r.link) {
            ASSERT_EQ(link(in_scratch(image).c_str(), in_scratch("hard.com").c_str()), 0);
        }
        setenv("TAMREL_TRACE", r.trace, 1);
        const result res = run({image});
        unsetenv("TAMREL_TRACE");
        EXPECT_FALSE(res.timed_out);
        EXPECT_EQ(res.out, "");
        EXPECT_EQ(res.err, std::string("tamrel: cannot open trace file ") + r.trace +
                               ": it is the program itself; name another file\n");
        EXPECT_EQ(res.status, 1);
        EXPECT_EQ(slurp(in_scratch(image)), want);
    }
    unlink(in_scratch("hard.com").c_str());
    // Another file is a trace as before, emptied first.
    {
        std::ofstream f(in_scratch("other.trace"), std::ios::binary | std::ios::trunc);
        f << std::string(100000, 'x');
    }
    setenv("TAMREL_TRACE", "other.trace", 1);
    const result res = run({image});
    unsetenv("TAMREL_TRACE");
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.err, "");
    const std::string trace = slurp(in_scratch("other.trace"));
    EXPECT_LT(trace.size(), 2000u);  // the old bytes are gone
    EXPECT_EQ(trace.substr(0, 5), "0000 ");
    EXPECT_EQ(slurp(in_scratch(image)), want);
}

namespace {

using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point t0) { return std::chrono::duration<double>(clock_type::now() - t0).count(); }

// The test's own end of a pipe or socket, which tamrel must not inherit.
void cloexec(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

// Waits at most 2 s for the child to end, without reaping it: the seconds
// it took, or a negative number when it is still running. (2 s tells a
// run that waits for ever from one that ends; it measures no speed.)
double ends_within(const child& c, clock_type::time_point t0) {
    siginfo_t e{};
    for (int n = 0; n < 2000; ++n, usleep(1000)) {
        e.si_pid = 0;
        if (waitid(P_PID, static_cast<id_t>(c.pid), &e, WEXITED | WNOHANG | WNOWAIT) == 0 && e.si_pid != 0)
            return since(t0);
    }
    return -1;
}

// A connected pair of stream sockets: over the loopback (TCP) or a UNIX
// socketpair. ours is the test's end, theirs goes to tamrel.
bool socket_pair(bool tcp, int& ours, int& theirs) {
    if (!tcp) {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return false;
        ours = sv[0];
        theirs = sv[1];
        cloexec(ours);
        return true;
    }
    const int lst = socket(AF_INET, SOCK_STREAM, 0);
    if (lst < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t al = sizeof a;
    ours = theirs = -1;
    if (bind(lst, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(lst, reinterpret_cast<sockaddr*>(&a), &al) == 0 && listen(lst, 1) == 0) {
        ours = socket(AF_INET, SOCK_STREAM, 0);
        if (ours >= 0 && connect(ours, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            theirs = accept(lst, nullptr, nullptr);
    }
    close(lst);
    if (ours >= 0) cloexec(ours);
    return ours >= 0 && theirs >= 0;
}

// Where the system tells of a peer's shutdown of its sending side.
constexpr bool rdhup =
#if defined(POLLRDHUP)
    true;
#else
    false;
#endif

// "hi", then a key read (08h), then INT 20h.
const bytes hi_then_key = {
    0xB4, 0x09,        // MOV AH, 09h
    0xBA, 0x0D, 0x01,  // MOV DX, 010Dh
    0xCD, 0x21,        // INT 21h     write "hi"
    0xB4, 0x08,        // MOV AH, 08h
    0xCD, 0x21,        // INT 21h     read a key
    0xCD, 0x20,        // INT 20h
    'h',  'i',  '$',
};

enum keys_from { keys_pipe, keys_tty, keys_socket };
enum out_to { out_pipe, out_unix, out_tcp };

const char* keys_name(keys_from k) {
    return k == keys_pipe ? "keys from a pipe" : k == keys_tty ? "from a tty" : "from a socket";
}
const char* out_name(out_to o) {
    return o == out_pipe ? ", out to a pipe" : o == out_unix ? ", a UNIX socket" : ", TCP";
}

}  // namespace

// A reader of standard output that leaves while the program waits for a
// key ends the run quietly (status 0), though no key ever comes: the key
// read waits for standard output's hang-up too. On a terminal its settings
// are given back and the key typed after is still there for the next
// reader. Every kind of keys with every kind of output.
TEST(Gone, ReaderLeavesWhileAKeyReadWaits_RunEnds) {
    if (foreign()) GTEST_SKIP() << "POSIX pipes, sockets and terminals; TAMREL_CMD is set";
    const std::string image = write_image("hikey.com", hi_then_key);
    for (const keys_from k : {keys_pipe, keys_tty, keys_socket}) {
        for (const out_to o : {out_pipe, out_unix, out_tcp}) {
            if (o == out_tcp && !rdhup) continue;  // no TCP FIN is seen without a write
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(std::string(keys_name(k)) + out_name(o) + ", run " + std::to_string(i));
                int in = -1, keys = -1;  // tamrel's standard input, the test's end of it
                if (k == keys_pipe) {
                    int p[2];
                    ASSERT_EQ(pipe(p), 0);
                    in = p[0];
                    keys = p[1];
                    cloexec(keys);
                } else if (k == keys_tty) {
                    ASSERT_EQ(openpty(&keys, &in, nullptr, nullptr, nullptr), 0);
                    cloexec(keys);
                } else {
                    ASSERT_TRUE(socket_pair(false, keys, in));
                }
                termios before{};
                if (k == keys_tty) {
                    ASSERT_EQ(tcgetattr(in, &before), 0);
                }
                int reader = -1, out = -1;
                if (o == out_pipe) {
                    int p[2];
                    ASSERT_EQ(pipe(p), 0);
                    reader = p[0];
                    out = p[1];
                    cloexec(reader);
                } else {
                    ASSERT_TRUE(socket_pair(o == out_tcp, reader, out));
                }
                child c(image, in, out);
                close(out);
                EXPECT_EQ(read_for(reader, 2), "hi");  // flushed before the read waits
                if (k == keys_tty) {                   // the key read has taken single-key mode
                    termios now{};
                    for (int n = 0; n < 5000 && tcgetattr(in, &now) == 0 && (now.c_lflag & ICANON); ++n) usleep(1000);
                    EXPECT_FALSE(now.c_lflag & ICANON);
                }
                usleep(static_cast<useconds_t>(1000 * i));  // waiting in the read a little longer each run
                const auto t0 = clock_type::now();
                close(reader);
                const double took = ends_within(c, t0);
                EXPECT_GE(took, 0) << "still waiting for a key";
                if (took < 0) kill(c.pid, SIGKILL);
                EXPECT_EQ(c.finish(), 0);
                EXPECT_EQ(c.stderr_text(), "");
                if (k == keys_tty) {
                    termios after{};
                    ASSERT_EQ(tcgetattr(in, &after), 0);
                    EXPECT_EQ(after.c_lflag, before.c_lflag);
                    EXPECT_EQ(after.c_iflag, before.c_iflag);
                    ASSERT_EQ(write(keys, "k\n", 2), 2);  // the line is there for the next reader
                    EXPECT_EQ(read_for(in, 2), "k\n");
                }
                close(in);
                close(keys);
            }
        }
    }
}

namespace {

// Writes a 40,000-byte string five times (200,000 bytes: three whole
// buffers and a part), then calls the unsupported function 4Ch for ever.
bytes five_strings() {
    bytes b = {
        0xB4, 0x09,        // MOV AH, 09h
        0xBA, 0x15, 0x01,  // MOV DX, 0115h
        0xCD, 0x21,        // INT 21h
        0xCD, 0x21,        // INT 21h
        0xCD, 0x21,        // INT 21h
        0xCD, 0x21,        // INT 21h
        0xCD, 0x21,        // INT 21h
        0xB4, 0x4C,        // MOV AH, 4Ch
        0xCD, 0x21,        // INT 21h     does nothing
        0xEB, 0xFC,        // JMP 0011
    };
    b.reserve(b.size() + 40001);  // (g++ 12 warns wrongly of bounds without it)
    b.insert(b.end(), 40000, 's');
    b.push_back('$');
    return b;
}

// Bytes waiting in a pipe, read end fd.
int waiting(int fd) {
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Waits up to 5 s until the process sleeps (in a write with no room), as
// /proc tells; where there is no /proc to ask, 30 ms.
void until_asleep(pid_t pid) {
    std::ifstream probe("/proc/" + std::to_string(pid) + "/stat");
    if (!probe) {
        usleep(30000);
        return;
    }
    for (int n = 0; n < 5000; ++n, usleep(1000)) {
        std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const std::size_t at = stat.rfind(')');  // the name in parentheses, then the state
        if (at != std::string::npos && at + 2 < stat.size() && stat[at + 2] == 'S') return;
    }
}

}  // namespace

// SIGTERM while tamrel waits for room in a full pipe whose reader has
// paused, then SIGALRMs from outside: the end's time for its last writes
// (about 80 ms) is its own timer's, so a reader that resumes 20 ms after
// the SIGTERM still gets every byte written before it, the whole buffer
// that was waiting. Without the outside alarms as well.
TEST(Gone, OutsideAlarmDuringTheEnd_TheWaitingBufferStillArrives) {
    if (foreign()) GTEST_SKIP() << "POSIX signals; TAMREL_CMD is set";
    const std::string image = write_image("five.com", five_strings());
    const int size = 2 << 16;  // a size of the test's choosing, which tamrel keeps
    for (const int alarms : {3, 0}) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(alarms) + " outside alarms, run " + std::to_string(i));
            int p[2];
            ASSERT_EQ(pipe(p), 0);
            cloexec(p[0]);
            if (fcntl(p[1], F_SETPIPE_SZ, size) != size) GTEST_SKIP() << "the pipe's size cannot be set";
            const int in = open("/dev/null", O_RDONLY);
            child c(image, in, p[1]);
            close(in);
            close(p[1]);
            for (int n = 0; n < 5000 && waiting(p[0]) < size; ++n) usleep(1000);
            ASSERT_EQ(waiting(p[0]), size);
            until_asleep(c.pid);  // in the third buffer's write, which has no room
            const auto t0 = clock_type::now();
            kill(c.pid, SIGTERM);
            for (int a = 0; a < alarms; ++a) {
                usleep(5000);
                kill(c.pid, SIGALRM);
            }
            while (since(t0) < 0.020) usleep(1000);
            const double resumed = since(t0);
            std::string got;
            char b[65536];
            for (ssize_t n; (n = read(p[0], b, sizeof b)) > 0;) got.append(b, static_cast<std::size_t>(n));
            close(p[0]);
            EXPECT_EQ(c.finish(), 128 + SIGTERM);
            EXPECT_EQ(c.stderr_text(), "");
            EXPECT_EQ(got.find_first_not_of('s'), std::string::npos);
            // A reader held up past the end's time (a loaded machine) may
            // rightly lose the last buffer; one back in time may not.
            if (resumed < 0.060) {
                EXPECT_EQ(got.size(), 3u << 16) << "resumed after " << resumed << " s";
            }
        }
    }
}

namespace {

// Writes "Loop\n" with 09h for ever.
const bytes loop_lines = {
    0xB4, 0x09,        // MOV AH, 09h
    0xBA, 0x09, 0x01,  // MOV DX, 0109h
    0xCD, 0x21,        // INT 21h
    0xEB, 0xFC,        // JMP 0005
    'L',  'o',  'o',  'p', '\n', '$',
};

// Writes 'A' with 02h for ever.
const bytes char_loop = {0xB2, 'A', 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xFC};

}  // namespace

// A socket's peer that reads a little, shuts down its sending side and
// reads no more, while the program writes on: the peer counts as gone,
// and the run ends quietly once a write finds no room, rather than wait
// for room for ever. (Where standard input is the same socket, the FIN
// is the end of the keys and the run goes on: see io_test.)
TEST(Gone, PeerShutsDownAndStopsReadingWhileTheProgramWrites_RunEnds) {
    if (foreign()) GTEST_SKIP() << "a POSIX socket's shutdown; TAMREL_CMD is set";
    if (!rdhup) GTEST_SKIP() << "no POLLRDHUP: the system does not tell of a peer's shutdown";
    struct row {
        const char* name;
        bytes image;
    };
    const std::vector<row> rows = {{"string loop", loop_lines}, {"char loop", char_loop}};
    int n = 0;
    for (const row& r : rows) {
        const std::string image = write_image("halfw" + std::to_string(n++) + ".com", r.image);
        for (const bool tcp : {true, false}) {
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(std::string(r.name) + (tcp ? ", TCP" : ", UNIX") + ", run " + std::to_string(i));
                int peer = -1, s = -1;
                ASSERT_TRUE(socket_pair(tcp, peer, s));
                const int in = open("/dev/null", O_RDONLY);
                child c(image, in, s);
                close(in);
                close(s);
                EXPECT_EQ(read_for(peer, 1000 + 30000 * static_cast<std::size_t>(i)).size(),
                          1000 + 30000 * static_cast<std::size_t>(i));
                const auto t0 = clock_type::now();
                shutdown(peer, SHUT_WR);  // and reads no more
                const double took = ends_within(c, t0);
                EXPECT_GE(took, 0) << "still blocked in a write";
                if (took < 0) kill(c.pid, SIGKILL);
                EXPECT_EQ(c.finish(), 0);
                EXPECT_EQ(c.stderr_text(), "");
                close(peer);
            }
        }
    }
}
