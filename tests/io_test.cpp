// tamrel as a Unix filter: keys from files and pipes read in bulk and the
// unread rest left for the next reader, output that reaches a pipe or file
// within a fraction of a second, and write errors that are not success.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child.h"
#include "examples.h"
#include "expected.h"
#include "runner.h"
#include "writers.h"

namespace {

using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point t0) { return std::chrono::duration<double>(clock_type::now() - t0).count(); }

// Reads a key (08h) and writes it (02h); the key is then run as a function
// number, so a 00h key ends the program.
const bytes keyloop = {
    0xB4, 0x08,  // MOV AH, 08h        read key without echo
    0xCD, 0x21,  // INT 21h            AX := key
    0x88, 0xC2,  // MOV DL, AL
    0x88, 0xC4,  // MOV AH, AL
    0xCD, 0x21,  // INT 21h            the key as a function: 00h ends
    0xB4, 0x02,  // MOV AH, 02h
    0xCD, 0x21,  // INT 21h            write DL
    0xEB, 0xF0,  // JMP 0000
};

using writers::a_then_4c;
using writers::loop_lines;
using writers::one_key_then;
using writers::slow_writer;

// Writes the 40,000-byte string at DX with 09h twice (80,000 bytes, more
// than one 64 KiB buffer), then ends.
bytes two_strings() {
    bytes b = {
        0xB4, 0x09,        // MOV AH, 09h
        0xBA, 0x0D, 0x01,  // MOV DX, 010Dh
        0xCD, 0x21,        // INT 21h
        0xCD, 0x21,        // INT 21h
        0xCD, 0x20,        // INT 20h
        0x90, 0x90,        // NOP x 2
    };
    b.insert(b.end(), 40000, 's');
    b.push_back('$');
    return b;
}

// prefix, n and ext as one name. (Built by appends: g++ 12 at -O2 warns
// wrongly about "x" + std::to_string(n).)
std::string named(const char* prefix, int n, const char* ext) {
    std::string s = prefix;
    s += std::to_string(n);
    s += ext;
    return s;
}

// The line a write error gives.
std::string cannot_write(int err) {
    std::string s = "tamrel: cannot write output: ";
    s += std::strerror(err);
    s += '\n';
    return s;
}

std::string letters(std::size_t n) {
    return writers::drawn(n, 12345, [](std::uint32_t r) { return static_cast<char>('a' + r % 26); });
}

}  // namespace

// ------------------------------------------------------------ keys
TEST(BulkKeys, FromPipeOrFile_EveryByteInOrder) {
    const std::string text = letters(200000);  // three and a bit 64 KiB reads
    const std::string image = write_image("keyloop.com", keyloop);
    run_opts o;
    o.input = text.substr(0, 30000) + '\0';  // what a pipe holds before it is read
    expect_run(run({image}, o), text.substr(0, 30000) + normal);

    const int in = open_input("keys-big.txt", text + '\0');
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    child c(image, in, out[1]);
    close(out[1]);
    close(in);
    EXPECT_EQ(read_for(out[0], text.size() + normal.size() + 1, 20), text + normal);
    EXPECT_EQ(c.finish(), 0);
    close(out[0]);
}

// Two runs in turn on one open file: the second gets exactly the keys the
// first did not take, however the first ended.
TEST(BulkKeys, FromFile_NextRunGetsTheUntakenKeys) {
    if (foreign()) GTEST_SKIP() << "the offset of a file shared by two processes; TAMREL_CMD is set";
    struct row {
        const char* name;
        bytes tail;       // after one key has been read and written
        bool terminate;   // the run goes on until SIGTERM ends it
        std::string end;  // the first run's output after the key "a"
    };
    const std::vector<row> rows = {
        {"INT 20h", {0xCD, 0x20}, false, normal},
        {"end of the scan", {}, false, ""},
        {"illegal instruction", {0x0F}, false, reported(10, 0x0F)},
        {"endless loop", {0xEB, 0xFE}, false, "tamrel: [endless loop]@000a\n"},
        {"breakpoint", {0xCC}, false, "tamrel: [breakpoint]@int3\n"},
        {"SIGTERM", {0xB4, 0x4C, 0xCD, 0x21, 0xEB, 0xFC}, true, ""},
    };
    const std::string second =
        write_image("three-keys.com", {
                                          0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2,  // read a key, DL := it
                                          0xB4, 0x02, 0xCD, 0x21,              // write it
                                          0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2,  // again
                                          0xB4, 0x02, 0xCD, 0x21,              //
                                          0xCD, 0x20,                          // INT 20h
                                      });
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const int in = open_input(named("keys", n, ".txt"), "abcdefgh");
        const std::string first = write_image(named("first", n++, ".com"), one_key_then(r.tail));
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        {
            child c(first, in, out[1]);
            if (r.terminate) {
                EXPECT_EQ(read_for(out[0], 1, 5), "a");
                kill(c.pid, SIGTERM);
                EXPECT_EQ(c.finish(), 128 + SIGTERM);
            } else {
                EXPECT_EQ(c.finish(), 0);
            }
        }
        {
            child c(second, in, out[1]);
            EXPECT_EQ(c.finish(), 0);
        }
        close(out[1]);
        close(in);
        const std::string got = read_for(out[0], 1 << 20, 5);
        std::string want = r.terminate ? "" : "a";  // a terminated run's "a" was read above
        want += r.end;
        want += "bc";
        want += normal;
        EXPECT_EQ(got, want);
        close(out[0]);
    }
}

// A prompt written before a read that has to wait reaches the other end
// of the pipe first: a driver that answers only after each prompt.
TEST(BulkKeys, Coprocess_PromptBeforeEachWaitingRead) {
    const bytes prompt_and_read = {
        0xB2, '?',   // MOV DL, '?'
        0xB4, 0x02,  // MOV AH, 02h
        0xCD, 0x21,  // INT 21h     write the prompt
        0xB4, 0x01,  // MOV AH, 01h
        0xCD, 0x21,  // INT 21h     read a key with echo
        0x88, 0xC4,  // MOV AH, AL  the key as a function: 00h ends
        0xCD, 0x21,  // INT 21h
        0xEB, 0xF0,  // JMP 0000
    };
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    child c(write_image("coprocess.com", prompt_and_read), in[0], out[1]);
    close(in[0]);
    close(out[1]);
    std::string got;
    for (const char* key : {"x", "y", "z", ""}) {  // "" stands for the 00h key
        while (got.size() < 64 && (got.empty() || got.back() != '?')) {
            const std::string more = read_for(out[0], 1, 5);
            if (more.empty()) break;
            got += more;
        }
        ASSERT_EQ(got.back(), '?') << got;  // the prompt came before the key was sent
        ASSERT_EQ(write(in[1], key, 1), 1);
    }
    close(in[1]);
    got += read_for(out[0], 1 << 20, 5);
    EXPECT_EQ(got, "?x?y?z?" + std::string(1, '\0') + normal);
    EXPECT_EQ(c.finish(), 0);
    close(out[0]);
}

// ----------------------------------------------------------- latency
TEST(Latency, OutputReachesAPipe_WhileTheRunGoesOn) {
    // tamrel.exe can ask a Windows pipe whether its reader has gone
    // (win_pipe_test checks that), not a POSIX pipe handed to it by wine.
    if (foreign()) GTEST_SKIP() << "a POSIX pipe's reader leaving unseen by a foreign build; TAMREL_CMD is set";
    const auto t0 = clock_type::now();
    double arrived = -1;
    bool running = false;
    run_opts o;
    o.want = 1;
    o.stop_after = 1;  // then the reader goes away: noticed although nothing more is written
    o.on_output = [&](pid_t pid) {
        arrived = since(t0);
        running = waitpid(pid, nullptr, WNOHANG) == 0;
    };
    const result r = run_image(a_then_4c, o);
    EXPECT_LT(arrived, 0.5);
    EXPECT_GE(arrived, 0);
    EXPECT_TRUE(running);
    EXPECT_LT(since(t0), 1.0);
    expect_run(r, "A");
}

TEST(Latency, HeadGone_RunEndsSoonAfter) {
    const auto t0 = clock_type::now();
    double got10 = -1;
    run_opts o;
    o.want = 10;
    o.stop_after = 10;
    o.on_output = [&](pid_t) { got10 = since(t0); };
    const result r = run_image(slow_writer(), o);
    const double ended = since(t0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out.substr(0, 10), "wwwwwwwwww");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_LT(ended - got10, 0.5);
}

TEST(Latency, OutputReachesAFile_ReadWhileTheRunGoesOn) {
    if (foreign()) GTEST_SKIP() << "ends the run by a POSIX signal; TAMREL_CMD is set";
    const std::string path = in_scratch("latency.out");
    const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    child c(write_image("a4c.com", a_then_4c), in, out);
    close(out);
    close(in);
    const auto t0 = clock_type::now();
    std::string seen;
    while (seen.empty() && since(t0) < 2) {
        std::ifstream f(path, std::ios::binary);
        std::getline(f, seen);
        if (seen.empty()) usleep(5000);
    }
    EXPECT_LT(since(t0), 0.5);
    EXPECT_EQ(seen, "A");
    EXPECT_TRUE(c.running());
    kill(c.pid, SIGTERM);
    EXPECT_EQ(c.finish(), 128 + SIGTERM);
}

// ------------------------------------------------------- write errors
TEST(WriteErrors, FullDevice_OneLineOnStderr_Status1) {
    if (foreign()) GTEST_SKIP() << "/dev/full as the standard output of a Windows program; TAMREL_CMD is set";
    struct row {
        const char* name;
        bytes image;
    };
    const std::vector<row> rows = {
        {"hello", hello},
        {"string loop", loop_lines},
        {"more than one buffer", two_strings()},
    };
    const std::string want = cannot_write(ENOSPC);
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const int out = open("/dev/full", O_WRONLY);
        ASSERT_GE(out, 0);
        const int in = open("/dev/null", O_RDONLY);
        child c(write_image(named("full", n++, ".com"), r.image), in, out);
        close(out);
        close(in);
        EXPECT_EQ(c.finish(), 1);
        EXPECT_EQ(c.stderr_text(), want);
    }
}

TEST(WriteErrors, ClosedStdout_OneLineOnStderr_Status1) {
    if (foreign()) GTEST_SKIP() << "a closed descriptor under wine; TAMREL_CMD is set";
    const int in = open("/dev/null", O_RDONLY);
    child c(write_image("closed.com", hello), in, -1);
    close(in);
    EXPECT_EQ(c.finish(), 1);
    EXPECT_EQ(c.stderr_text(), cannot_write(EBADF));
}

// Nothing written, nothing to fail: a closed standard output is no error.
TEST(WriteErrors, ClosedStdout_NothingWritten_Status0) {
    if (foreign()) GTEST_SKIP() << "a closed descriptor under wine; TAMREL_CMD is set";
    const int in = open("/dev/null", O_RDONLY);
    child c(write_image("silent.com", {0x90}), in, -1);
    close(in);
    EXPECT_EQ(c.finish(), 0);
    EXPECT_EQ(c.stderr_text(), "");
}

TEST(WriteErrors, ClosedPipe_QuietStatus0) {
    struct row {
        const char* name;
        bytes image;
    };
    const std::vector<row> rows = {{"string loop", loop_lines}, {"slow writer", slow_writer()}, {"hello", hello}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        run_opts o;
        o.stop_after = 1;
        const result res = run_image(r.image, o);
        EXPECT_FALSE(res.timed_out);
        EXPECT_EQ(res.err, "");
        EXPECT_EQ(res.status, 0);
    }
}

// To a pipe tamrel's own texts stay CP932 bytes, whatever the locale says.
TEST(OwnTexts, ThroughAPipe_Cp932EvenInAUtf8Locale) {
    const char* was = std::getenv("LANG");
    const std::string saved = was ? was : "";
    setenv("LANG", "C.UTF-8", 1);
    expect_run(run_image({0x0F}), reported(0, 0x0F));
    expect_run(run({"-v"}), banner);
    if (was)
        setenv("LANG", saved.c_str(), 1);
    else
        unsetenv("LANG");
}

// ------------------------------------------- non-blocking descriptors
namespace {

// The bytes of one of the examples.
bytes example_image(const char* name) {
    const std::string b = example(name);
    return bytes(b.begin(), b.end());
}

// "0005 0105  cd 21 ... AX=...": an image offset, a program address, and
// the registers further on.
bool trace_line(const std::string& l) {
    const auto hex = [&](std::size_t at) { return l.find_first_not_of("0123456789abcdef", at) == at + 4; };
    return l.size() > 10 && hex(0) && l[4] == ' ' && hex(5) && l.find(" AX=") != std::string::npos;
}

void nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }
// The test's own end of a pipe or socket, which tamrel must not inherit.
void cloexec(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }
bool is_nonblocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

// A TCP socket listening on the loopback at a port of the system's choice,
// which a sets: its descriptor, or -1.
int loopback_listener(sockaddr_in& a) {
    const int lst = socket(AF_INET, SOCK_STREAM, 0);
    if (lst < 0) return -1;
    cloexec(lst);
    a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t al = sizeof a;
    if (bind(lst, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(lst, reinterpret_cast<sockaddr*>(&a), &al) != 0 || listen(lst, 1) != 0) {
        close(lst);
        return -1;
    }
    return lst;
}

// Everything from fd until its writer has gone (or 20 s passed).
std::string read_all(int fd) { return read_for(fd, std::size_t{1} << 30, 20); }

// Writes s to a pipe as its reader takes it; gives up after 5 s (a run
// that has stopped reading must not hang the test).
void feed(int fd, const std::string& s) {
    const auto t0 = clock_type::now();
    for (std::size_t at = 0; at < s.size() && since(t0) < 5;) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        const ssize_t w = write(fd, s.data() + at, std::min<std::size_t>(s.size() - at, 4096));
        if (w <= 0) return;
        at += static_cast<std::size_t>(w);
    }
}

}  // namespace

// A parent may hand over a pipe whose O_NONBLOCK flag is set (the flag
// belongs to the open pipe, which the child shares). Empty at the start,
// its keys come later: each read waits for them, and none is lost.
TEST(NonBlocking, Stdin_EmptyAtStart_KeysCome300msLater) {
    struct row {
        const char* name;
        bytes image;
    };
    const std::vector<row> rows = {
        {"keyecho", example_image("keyecho.com")},
        {"filter", example_image("filter.com")},
        // 01h, the key before written after it: the hops carry a byte in BL
        {"key hop through BL", {0xB4, 0x01, 0xCD, 0x21, 0x88, 0xC6, 0x88, 0xDA, 0x88, 0xC3,
                                0xB4, 0x02, 0xCD, 0x21, 0x88, 0xF4, 0xCD, 0x21, 0xEB, 0xEC}},
    };
    const std::string first = letters(3000), second = letters(70000).substr(3000) + '\0';
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string image = write_image(named("nbin", n++, ".com"), r.image);
        run_opts o;
        o.input = first + second;
        const result blocking = run({image}, o);
        ASSERT_EQ(blocking.status, 0);
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        nonblocking(in[0]);
        cloexec(in[1]);
        cloexec(out[0]);
        child c(image, in[0], out[1]);
        close(out[1]);
        std::thread keys([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            feed(in[1], first);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // empty again meanwhile
            feed(in[1], second);
            close(in[1]);
        });
        const std::string got = read_all(out[0]);
        keys.join();
        EXPECT_TRUE(got == blocking.out) << got.size() << " bytes, not the " << blocking.out.size()
                                         << " of a blocking run: " << got.substr(0, 80);
        EXPECT_EQ(c.finish(), 0);
        EXPECT_EQ(c.stderr_text(), "");
        EXPECT_TRUE(is_nonblocking(in[0])) << "the flag is the parent's: it stays";
        close(in[0]);
        close(out[0]);
    }
}

// A non-blocking output pipe whose reader is slow: each write that finds
// the pipe full waits for room. The first MiB is byte for byte that of a
// blocking run; then the reader stops and, while tamrel waits for room,
// goes away: the run ends quietly and soon.
TEST(NonBlocking, Stdout_SlowReader_SameBytesAsBlocking) {
    struct row {
        const char* name;
        bytes image;
    };
    const std::vector<row> rows = {
        {"string loop", loop_lines},
        {"wave", example_image("wave.com")},
        {"char loop", {0xB2, 'A', 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xFC}},
    };
    const std::size_t mib = 1 << 20;
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string image = write_image(named("nbout", n++, ".com"), r.image);
        run_opts o;
        o.stop_after = mib;
        const result blocking = run({image}, o);
        ASSERT_GE(blocking.out.size(), mib);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        nonblocking(out[1]);
        cloexec(out[0]);
        const int in = open("/dev/null", O_RDONLY);
        child c(image, in, out[1]);
        close(in);
        std::string got;
        while (got.size() < mib) {  // a page at a time, a pause after each
            const std::string more = read_for(out[0], 4096, 5);
            if (more.empty()) break;
            got += more;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the pipe fills: tamrel waits for room
        EXPECT_TRUE(c.running());
        const auto t0 = clock_type::now();
        close(out[0]);
        EXPECT_EQ(c.finish(), 0);
        EXPECT_LT(since(t0), 1.0);
        EXPECT_EQ(c.stderr_text(), "");
        EXPECT_TRUE(is_nonblocking(out[1]));
        close(out[1]);
        ASSERT_GE(got.size(), mib);
        EXPECT_TRUE(got.compare(0, mib, blocking.out, 0, mib) == 0) << "the first MiB differs";
    }
}

// With standard output closed (>&-), the trace file must not take its
// descriptor: the write error is the one without a trace, and the trace
// holds trace lines only.
TEST(WriteErrors, ClosedStdoutWithTrace_SameErrorAndTheTraceHoldsOnlyItsLines) {
    if (foreign()) GTEST_SKIP() << "a closed descriptor under wine; TAMREL_CMD is set";
    struct row {
        const char* name;
        bytes image;
    };
    const std::vector<row> rows = {{"hello", hello}, {"more than one buffer", two_strings()}};
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string trace = in_scratch(named("closed", n, ".trace"));
        setenv("TAMREL_TRACE", trace.c_str(), 1);
        const int in = open("/dev/null", O_RDONLY);
        child c(write_image(named("closedtr", n++, ".com"), r.image), in, -1);
        unsetenv("TAMREL_TRACE");
        close(in);
        EXPECT_EQ(c.finish(), 1);
        EXPECT_EQ(c.stderr_text(), cannot_write(EBADF));
        std::ifstream f(trace, std::ios::binary);
        int lines = 0;
        for (std::string l; std::getline(f, l); ++lines)
            ASSERT_TRUE(trace_line(l)) << "line " << lines << ": " << l.substr(0, 80);
        EXPECT_GT(lines, 0);
    }
}

// A TCP connection as standard output whose reader leaves mid-write (its
// unread data makes the close a reset): the reader has gone, as with a
// closed pipe, so the run ends quietly with status 0.
TEST(WriteErrors, TcpReaderLeaves_QuietStatus0) {
    struct row {
        const char* name;
        bytes image;
    };
    const std::vector<row> rows = {{"string loop", loop_lines},
                                   {"char loop", {0xB2, 'A', 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xFC}}};
    sockaddr_in a{};
    const int lst = loopback_listener(a);
    ASSERT_GE(lst, 0);
    int n = 0;
    for (const row& r : rows) {
        const std::string image = write_image(named("tcp", n++, ".com"), r.image);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(std::string(r.name) + ", run " + std::to_string(i));
            const int peer = socket(AF_INET, SOCK_STREAM, 0);
            cloexec(peer);
            ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            const int s = accept(lst, nullptr, nullptr);
            ASSERT_GE(s, 0);
            const int in = open("/dev/null", O_RDONLY);
            child c(image, in, s);
            close(in);
            close(s);
            EXPECT_FALSE(read_for(peer, 1000 + 1000 * i, 5).empty());
            close(peer);  // bytes left unread: the close resets the connection
            EXPECT_EQ(c.finish(), 0);
            EXPECT_EQ(c.stderr_text(), "");
        }
    }
    close(lst);
}

// "hi", then the unsupported function 4Ch for ever: nothing more is written.
const bytes hi_then_4c = {
    0xB4, 0x09,        // MOV AH, 09h
    0xBA, 0x0D, 0x01,  // MOV DX, 010Dh
    0xCD, 0x21,        // INT 21h     write "hi"
    0xB4, 0x4C,        // MOV AH, 4Ch
    0xCD, 0x21,        // INT 21h     does nothing
    0xEB, 0xFC,        // JMP 0009
    'h',  'i',  '$',
};

// A socket's peer that reads "hi" and closes, with nothing left unread (a
// TCP FIN, no reset), while the program writes nothing more: the reader
// has gone, and the run ends quietly with status 0 soon after. Where
// standard input is the same socket, the peer's FIN is the end of its
// keys: the run goes on until a signal ends it. (1 s is a bound that
// tells a hang, not a measure of speed.)
TEST(WriteErrors, SocketPeerClosesWhileTheProgramIsSilent_QuietStatus0) {
    if (foreign())
        GTEST_SKIP() << "a POSIX socket's close, which a Windows build sees at its next write; TAMREL_CMD is set";
    sockaddr_in a{};
    const int lst = loopback_listener(a);
    ASSERT_GE(lst, 0);
    const std::string image = write_image("hi4c.com", hi_then_4c);
    struct row {
        const char* name;
        bool tcp, keys_too;
    };
    const bool rdhup =
#if defined(POLLRDHUP)
        true;
#else
        false;  // no TCP FIN is seen without a write
#endif
    for (const row& r : {row{"TCP", true, false}, row{"UNIX", false, false}, row{"TCP, keys too", true, true}}) {
        if (r.tcp && !r.keys_too && !rdhup) continue;
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(r.name) + ", run " + std::to_string(i));
            int s = -1, peer = -1;
            if (r.tcp) {
                peer = socket(AF_INET, SOCK_STREAM, 0);
                ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
                s = accept(lst, nullptr, nullptr);
            } else {
                int sv[2];
                ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
                s = sv[0];
                peer = sv[1];
            }
            ASSERT_GE(s, 0);
            cloexec(peer);
            const int in = r.keys_too ? s : open("/dev/null", O_RDONLY);
            child c(image, in, s);
            if (!r.keys_too) close(in);
            close(s);
            EXPECT_EQ(read_for(peer, 2, 5), "hi");
            if (r.keys_too) {
                shutdown(peer, SHUT_WR);  // no more keys; the peer still reads
                usleep(300000);
                EXPECT_TRUE(c.running());
                kill(c.pid, SIGTERM);
                EXPECT_EQ(c.finish(), 128 + SIGTERM);
                close(peer);
                continue;
            }
            const auto t0 = clock_type::now();
            close(peer);
            siginfo_t e{};
            for (int n = 0; n < 1000 && e.si_pid == 0; ++n, usleep(1000))
                waitid(P_PID, static_cast<id_t>(c.pid), &e, WEXITED | WNOHANG | WNOWAIT);
            EXPECT_LT(since(t0), 1.0);
            if (e.si_pid == 0) kill(c.pid, SIGKILL);
            EXPECT_EQ(c.finish(), 0);
            EXPECT_EQ(c.stderr_text(), "");
        }
    }
    close(lst);
}

// Both ends non-blocking at once, keys coming in chunks and the output
// taken in chunks, each of a random size after a random pause: in every
// run of a few dozen the output is byte for byte that of a blocking run.
TEST(NonBlocking, BothEnds_RandomMoments_EveryByteOnce) {
    const std::string image = write_image("nbfilter.com", example_image("filter.com"));
    const std::string keys = letters(150000) + '\0';
    run_opts o;
    o.input = keys;
    const result blocking = run({image}, o);
    ASSERT_EQ(blocking.status, 0);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int runs = foreign() ? 6 : 30;  // a wine start is slow
    for (int i = 0; i < runs; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        nonblocking(in[0]);
        nonblocking(out[1]);
        cloexec(in[1]);
        cloexec(out[0]);
        child c(image, in[0], out[1]);
        close(in[0]);
        close(out[1]);
        std::vector<std::pair<int, int>> chunks;  // (bytes, microseconds before them), drawn here: rng is not shared
        for (std::size_t n = 0; n < keys.size();) {
            chunks.emplace_back(pick(1, 16384), pick(0, 3000));
            n += static_cast<std::size_t>(chunks.back().first);
        }
        std::thread feeder([&] {
            std::size_t at = 0;
            for (const auto& [bytes, pause] : chunks) {
                std::this_thread::sleep_for(std::chrono::microseconds(pause));
                feed(in[1], keys.substr(at, static_cast<std::size_t>(bytes)));
                at += static_cast<std::size_t>(bytes);
            }
            close(in[1]);
        });
        std::string got;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::microseconds(pick(0, 3000)));  // slower than the keys come
            const std::string more = read_for(out[0], static_cast<std::size_t>(pick(1, 4096)), 20);
            if (more.empty()) break;
            got += more;
        }
        feeder.join();
        close(out[0]);
        EXPECT_EQ(c.finish(), 0);
        EXPECT_EQ(c.stderr_text(), "");
        ASSERT_TRUE(got == blocking.out) << got.size() << " bytes, not the " << blocking.out.size()
                                         << " of a blocking run";
    }
}
