// Real-terminal tests: tamrel on a pseudo-terminal reads single keys
// without Enter, gets Enter as 0x0D, and gives the terminal back as it
// found it after every kind of end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runner.h"

namespace {

struct session {
    int master = -1;
    pid_t pid = -1;        // tamrel
    pid_t shell_pid = -1;  // the process that waits for it
    termios before{};
    std::string out;

    // nonblocking: the terminal is handed over with O_NONBLOCK set, as a
    // parent that polls it may leave it.
    explicit session(const bytes& image, bool nonblocking = false) {
        const std::string name = write_image("pty" + std::to_string(counter()++) + ".com", image);
        int sync[2];
        if (pipe(sync) != 0) return;
        int report[2];
        if (pipe(report) != 0) return;
        std::vector<std::string> cmd = tamrel_cmd({name});
        const std::string& dir = scratch();
        const pid_t shell = forkpty(&master, nullptr, nullptr, nullptr);
        if (shell == 0) {
            // Like a job-control shell: run tamrel in a process group of its
            // own in the foreground, and end with its status.
            close(report[0]);
            close(sync[1]);
            const pid_t job = fork();
            if (job == 0) {
                char c;
                setpgid(0, 0);
                default_signals();
                if (read(sync[0], &c, 1) != 1) _exit(125);  // the parent has read the settings
                if (nonblocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
                exec_tamrel(cmd, dir);
            }
            setpgid(job, job);
            signal(SIGTTOU, SIG_IGN);
            tcsetpgrp(0, job);
            const ssize_t w = write(report[1], &job, sizeof job);
            (void)w;
            int st = 0;
            while (waitpid(job, &st, 0) < 0 && errno == EINTR) {
            }
            _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
        }
        shell_pid = shell;
        close(report[1]);
        close(sync[0]);
        if (read(report[0], &pid, sizeof pid) != sizeof pid) pid = -1;
        close(report[0]);
        tcgetattr(master, &before);
        const ssize_t w = write(sync[1], "g", 1);
        (void)w;
        close(sync[1]);
    }
    ~session() {
        if (pid > 0) kill(pid, SIGKILL);
        if (shell_pid > 0) {
            kill(shell_pid, SIGKILL);
            waitpid(shell_pid, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    // Reads until the output contains want (or the child closes the
    // terminal, or 10 s pass).
    bool wait_for(const std::string& want) {
        const auto t0 = std::chrono::steady_clock::now();
        while (out.find(want) == std::string::npos) {
            if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(10)) return false;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char b[4096];
            const ssize_t n = read(master, b, sizeof b);
            if (n <= 0) return out.find(want) != std::string::npos;
            out.append(b, static_cast<std::size_t>(n));
        }
        return true;
    }
    void send(const std::string& s) {
        const ssize_t w = write(master, s.data(), s.size());
        (void)w;
    }
    // Waits for the child; its exit status, or 128 + signal. A child that
    // has not closed the terminal within 10 s is killed (status 137).
    int finish() {
        const auto t0 = std::chrono::steady_clock::now();
        wait_for("\x01\x02never");  // drain until the terminal closes
        if (std::chrono::steady_clock::now() - t0 >= std::chrono::seconds(10)) kill(pid, SIGKILL);
        int st = 0;
        waitpid(shell_pid, &st, 0);
        shell_pid = pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    // True while the program has the terminal in single-key mode.
    bool raw() const {
        termios t{};
        tcgetattr(master, &t);
        return !(t.c_lflag & ICANON);
    }
    // Waits up to 2 s for the program to take single-key mode; whether it did.
    bool wait_raw() const {
        for (int i = 0; i < 200 && !raw(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return raw();
    }
    void expect_restored() const {
        termios after{};
        ASSERT_EQ(tcgetattr(master, &after), 0);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.c_cc), NCCS),
                  std::string(reinterpret_cast<const char*>(before.c_cc), NCCS));
    }
};

// Prints "?", reads a key with function fn, prints the key with 02h, ends.
bytes read_and_print(int fn) {
    return {0xB2, '?',
            0xB4, 0x02,
            0xCD, 0x21,  // write "?"
            0xB4, static_cast<std::uint8_t>(fn),
            0xCD, 0x21,  // read a key -> AL
            0x88, 0xC2,  // MOV DL, AL
            0xB4, 0x02,
            0xCD, 0x21,   // write it
            0xCD, 0x20};  // terminate
}

const std::string normal = "\r\nProgram terminated normally\r\n";

// Waits up to 5 s for the process to be stopped (state T in /proc).
bool stopped(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(f, line);
        const auto p = line.rfind(')');
        if (p != std::string::npos && p + 2 < line.size() && line[p + 2] == 'T') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Through TAMREL_CMD (another platform's build, for example under wine)
// there is no POSIX terminal to drive: every case here is skipped.
struct posix_terminal : ::testing::Environment {
    void SetUp() override {
        if (foreign()) GTEST_SKIP() << "needs a POSIX terminal; TAMREL_CMD is set";
    }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new posix_terminal);

// image on a terminal: once its "?" is out and it waits in single-key
// mode, keys are typed; the run ends with status 0 and output want, and
// gives the terminal back as it found it.
void expect_typed(const bytes& image, const std::string& keys, const std::string& want, bool nonblocking = false) {
    session s(image, nonblocking);
    ASSERT_TRUE(s.wait_for("?"));  // the prompt is out before the read
    EXPECT_TRUE(s.wait_raw());
    s.send(keys);
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.out, want);
    s.expect_restored();
}

}  // namespace

TEST(Terminal, SingleKeyWithoutEnter) {
    struct row {
        const char* name;
        int fn;
        std::string key, want;
    };
    const row rows[] = {
        {"08h: no echo", 0x08, "x", "?x" + normal},          {"01h: echo", 0x01, "k", "?kk" + normal},
        {"Enter gives 0x0D", 0x08, "\r", "?\r" + normal},    {"Backspace gives 0x08", 0x08, "\x7F", "?\b" + normal},
        {"Ctrl-D is a key", 0x08, "\x04", "?\x04" + normal},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        expect_typed(read_and_print(r.fn), r.key, r.want);
    }
}

TEST(Terminal, RestoredAfterBreakpoint) {
    session s({0xB4, 0x08, 0xCD, 0x21, 0xCC});  // read a key, then INT 3
    s.wait_raw();
    s.send("a");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.out, "tamrel: [breakpoint]@int3\r\n");
    s.expect_restored();
}

TEST(Terminal, CtrlCWhileWaiting_FlushesAndRestores) {
    session s(read_and_print(0x08));
    ASSERT_TRUE(s.wait_for("?"));
    s.wait_raw();
    s.send("\x03");  // the terminal turns Ctrl-C into SIGINT
    EXPECT_EQ(s.finish(), 128 + SIGINT);
    EXPECT_EQ(s.out, "?");
    s.expect_restored();
}

TEST(Terminal, CtrlZ_RestoresWhileStopped_RawAgainOnContinue) {
    session s(read_and_print(0x08));
    ASSERT_TRUE(s.wait_for("?"));
    s.wait_raw();
    s.send("\x1A");  // Ctrl-Z: SIGTSTP
    ASSERT_TRUE(stopped(s.pid));
    s.expect_restored();
    kill(s.pid, SIGCONT);
    EXPECT_TRUE(s.wait_raw());
    s.send("z");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.out, "?z" + normal);
    s.expect_restored();
}

namespace {

// Prints "?", then reads two keys with function fn and prints each with 02h.
bytes read_two(int fn) {
    const auto f = static_cast<std::uint8_t>(fn);
    return {0xB2, '?',  0xB4, 0x02, 0xCD, 0x21,  // write "?"
            0xB4, f,    0xCD, 0x21,              // read a key -> AL
            0x88, 0xC2, 0xB4, 0x02, 0xCD, 0x21,  // MOV DL, AL; write it
            0xB4, f,    0xCD, 0x21,              // read a key -> AL
            0x88, 0xC2, 0xB4, 0x02, 0xCD, 0x21,  // MOV DL, AL; write it
            0xCD, 0x20};                         // terminate
}

std::string two(const char* s) { return std::string("?") + std::string(s, 2) + normal; }

}  // namespace

TEST(Terminal, KeysAsDosGivesThem) {
    struct row {
        const char* name;
        int fn;
        std::string keys, want;
    };
    const row rows[] = {
        {"Up (CSI): 0x00, then 48h", 0x08, "\x1B[A", two("\0H")},
        {"Down (SS3)", 0x08, "\x1BOB", two("\0P")},
        {"Left (CSI)", 0x08, "\x1B[D", two("\0K")},
        {"Right (SS3)", 0x08, "\x1BOC", two("\0M")},
        {"F1 (SS3)", 0x08, "\x1BOP", two("\0;")},
        {"F1 (VT220)", 0x08, "\x1B[11~", two("\0;")},
        {"F12", 0x08, "\x1B[24~", two("\0\x86")},
        {"01h shows no extended key", 0x01, "\x1B[A", two("\0H")},
        {"01h shows other keys", 0x01, "ab", "?aabb" + normal},
        {"Esc and a key at once (Alt+x)", 0x08, "\x1Bx", two("\x1Bx")},
        {"Esc Esc", 0x08, "\x1B\x1B", two("\x1B\x1B")},
        {"unknown sequence dropped", 0x08, "\x1B[1;5Aab", two("ab")},
        {"Tab, Ctrl+A", 0x08, "\t\x01", two("\t\x01")},
    };
    for (const bool nonblocking : {false, true})
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (nonblocking ? ", non-blocking terminal" : ""));
            expect_typed(read_two(r.fn), r.keys, r.want, nonblocking);
        }
}

TEST(Terminal, LoneEsc_IsAKeyOfItsOwn) {
    // Esc alone comes back as 0x1B once the short wait is over, without
    // another key; the "[A" typed after it are then two keys, not an
    // arrow. The wait on a terminal is a select, which macOS takes for a
    // terminal (its poll does not), for a blocking and a non-blocking one.
    for (const bool nonblocking : {false, true}) {
        SCOPED_TRACE(nonblocking ? "non-blocking terminal" : "blocking terminal");
        session s(read_two(0x08), nonblocking);
        ASSERT_TRUE(s.wait_for("?"));
        s.wait_raw();
        const auto t0 = std::chrono::steady_clock::now();
        s.send("\x1B");
        ASSERT_TRUE(s.wait_for("?\x1B"));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.2);
        s.wait_raw();
        s.send("[A");
        EXPECT_EQ(s.finish(), 0);
        EXPECT_EQ(s.out, "?\x1B[" + normal);
        s.expect_restored();
    }
}

// Single keys from a terminal handed over non-blocking: each read waits
// for its key instead of taking "nothing yet" for the end of input.
TEST(Terminal, NonBlocking_EachReadWaitsForItsKey) {
    session s(read_two(0x01), true);
    ASSERT_TRUE(s.wait_for("?"));
    EXPECT_TRUE(s.wait_raw());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.send("a");
    ASSERT_TRUE(s.wait_for("?aa"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.send("b");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.out, "?aabb" + normal);
    s.expect_restored();
}

namespace {

// Sets the locale variables for the runs a test starts, and puts the
// earlier values back at the end.
struct locale_vars {
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<std::string> unset;
    locale_vars(const char* all, const char* lang) {
        for (const char* v : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            if (const char* s = std::getenv(v))
                saved.emplace_back(v, s);
            else
                unset.emplace_back(v);
            unsetenv(v);
        }
        if (all) setenv("LC_ALL", all, 1);
        if (lang) setenv("LANG", lang, 1);
    }
    ~locale_vars() {
        for (auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
        for (auto& k : unset) unsetenv(k.c_str());
    }
};

}  // namespace

// tamrel's own Japanese line is UTF-8 on a UTF-8 terminal and its CP932
// bytes on any other; the offset and opcode lines are ASCII either way.
TEST(Terminal, OwnText_Utf8OnlyWhenTheLocaleIsUtf8) {
    const std::string utf8 =
        "Tamrel(\xE4\xBB\xAE)CPU\xE3\x81\xAF\xE4\xB8\x8D\xE6\xAD\xA3\xE5\x91\xBD\xE4\xBB\xA4\xE3\x82\x92"
        "\xE6\xA4\x9C\xE5\x87\xBA\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82";  // Tamrel(仮)CPUは不正命令を検出しました。
    const std::string cp932 =
        "Tamrel(\x89\xBC)"
        "CPU\x82\xCD\x95\x73\x90\xB3\x96\xBD\x97\xDF\x82\xF0\x8C\x9F\x8F\x6F\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";
    struct row {
        const char* name;
        const char *all, *lang;
        std::string line;
    };
    const std::vector<row> rows = {
        {"LANG=C.UTF-8", nullptr, "C.UTF-8", utf8},
        {"LANG=en_US.utf8", nullptr, "en_US.utf8", utf8},
        {"LANG=C", nullptr, "C", cp932},
        {"no locale variable", nullptr, nullptr, cp932},
        {"LC_ALL=C over LANG=C.UTF-8", "C", "C.UTF-8", cp932},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const locale_vars env(r.all, r.lang);
        session s({0x0F});  // an unsupported opcode
        EXPECT_EQ(s.finish(), 0);
        EXPECT_EQ(s.out, r.line + "\r\n OF: 0x0000\r\n OP: 0x0f\r\n");
    }
}

namespace {

// Reads a key, writes a 60,000-byte string 20 times (1.2 MB, far more than
// the terminal holds while nobody reads it), then reads seven keys and
// writes each with 02h, and ends.
bytes key_write_keys() {
    bytes b = {0xB4, 0x08, 0xCD, 0x21,      // read a key
               0xB4, 0x09, 0xBA, 0,    0};  // MOV AH, 09h; MOV DX, the string
    for (int i = 0; i < 20; ++i) b.insert(b.end(), {0xCD, 0x21});
    for (int i = 0; i < 7; ++i) b.insert(b.end(), {0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0xB4, 0x02, 0xCD, 0x21});
    b.insert(b.end(), {0xCD, 0x20});
    const int at = static_cast<int>(b.size()) + 0x100;
    b[7] = static_cast<std::uint8_t>(at & 0xFF);
    b[8] = static_cast<std::uint8_t>(at >> 8);
    b.insert(b.end(), 60000, '.');
    b.push_back('$');
    return b;
}

}  // namespace

// From the first key read to the end of the run the terminal stays in
// single-key mode: keys typed while the program writes wait, unechoed and
// unedited, for its next reads, Enter as 0Dh, Backspace as 08h, Ctrl-S
// and Ctrl-Q as keys that do not hold up the output.
TEST(Terminal, Typeahead_WhileTheProgramWrites_KeptAsKeys) {
    session s(key_write_keys());
    ASSERT_TRUE(s.wait_raw());
    s.send("a");
    ASSERT_TRUE(s.wait_for("."));  // writing now, held up until the output is read
    EXPECT_TRUE(s.raw());
    s.send("x\ry\x7Fz\x13\x11");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.out, std::string(20 * 60000, '.') + "x\ry\bz\x13\x11" + normal);
    s.expect_restored();
}

// A terminal never read from keeps its settings all along.
TEST(Terminal, NeverRead_NeverTouched) {
    session s({0xB2, 'A', 0xB4, 0x02, 0xCD, 0x21, 0xB4, 0x4C, 0xCD, 0x21, 0xEB, 0xFC});  // "A", then 4Ch for ever
    ASSERT_TRUE(s.wait_for("A"));
    s.expect_restored();
    kill(s.pid, SIGTERM);
    EXPECT_EQ(s.finish(), 128 + SIGTERM);
    s.expect_restored();
}

// Ctrl-Z after the first key, while the program runs on, gives the
// terminal back while stopped; SIGCONT takes single-key mode again.
TEST(Terminal, CtrlZBetweenReads_RestoresWhileStopped) {
    session s({0xB4, 0x08, 0xCD, 0x21, 0xB4, 0x4C, 0xCD, 0x21, 0xEB, 0xFC});  // a key, then 4Ch for ever
    ASSERT_TRUE(s.wait_raw());
    s.send("k");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // (any moment will do)
    s.send("\x1A");
    ASSERT_TRUE(stopped(s.pid));
    s.expect_restored();
    kill(s.pid, SIGCONT);
    EXPECT_TRUE(s.wait_raw());
    kill(s.pid, SIGTERM);
    EXPECT_EQ(s.finish(), 128 + SIGTERM);
    s.expect_restored();
}

// Every signal whose default action ends the process, during a key wait
// (SIGINT as kill sends it, not typed as Ctrl-C, in a read with echo): the
// prompt written, the terminal restored, the end by that signal.
TEST(Terminal, EveryTerminatingSignalWhileWaiting_Restores) {
    struct row {
        int sig;
        int fn;  // the key read it comes in
    };
    std::vector<row> rows = {{SIGINT, 0x01},  {SIGTERM, 0x08}, {SIGHUP, 0x08},  {SIGQUIT, 0x08},   {SIGUSR1, 0x08},
                             {SIGUSR2, 0x08}, {SIGXCPU, 0x08}, {SIGPROF, 0x08}, {SIGVTALRM, 0x08}, {SIGSYS, 0x08}};
#if defined(__linux__)
    rows.insert(rows.end(), {{SIGPWR, 0x08}, {SIGIO, 0x08}, {SIGRTMIN, 0x08}});
#endif
    for (const row& r : rows) {
        SCOPED_TRACE(strsignal(r.sig));
        session s(read_and_print(r.fn));
        ASSERT_TRUE(s.wait_for("?"));
        ASSERT_TRUE(s.wait_raw());
        kill(s.pid, r.sig);
        EXPECT_EQ(s.finish(), 128 + r.sig);
        EXPECT_EQ(s.out, "?");
        s.expect_restored();
    }
}

// A loop whose way from read to read writes the key and a newline, which
// flushes on a terminal in the middle of the way: the ways the keys take
// again are run from what was kept of them, with the same bytes.
TEST(Terminal, NewlineOnTheWay_SameBytes) {
    const bytes image = {0xB2, '?',  0xB4, 0x02, 0xCD, 0x21,  // write "?"
                         0xB4, 0x08, 0xCD, 0x21,              // read a key -> AL
                         0x88, 0xC2, 0x88, 0xC4, 0xCD, 0x21,  // DL := AL; the key as a function: 00h ends
                         0xB4, 0x02, 0xCD, 0x21,              // write the key
                         0xB2, 0x0A, 0xCD, 0x21,              // and a newline
                         0xEB, 0xEC};                         // the next key
    expect_typed(image, std::string("ababa\0", 6), "?a\r\nb\r\na\r\nb\r\na\r\n" + normal);
}
