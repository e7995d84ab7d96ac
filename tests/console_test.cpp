// The console's portable parts in-process: the CP932 texts as UTF-8, the
// locale decision, the end of input through the key seam, the sink seam
// and con_idle with a sink; the trace file's writes.
#include "console/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console/cp932.h"
#include "console/seam.h"
#include "console/sys.h"
#include "harness.h"

namespace {

std::string utf8(const char* s, std::size_t room = 256) {
    char t[256];
    return std::string(t, cp932_utf8(s, t, room));
}

}  // namespace

TEST(Cp932, ToUtf8) {
    struct row {
        const char* name;
        const char* cp932;
        std::string want;
    };
    const std::vector<row> rows = {
        {"the illegal-instruction line",
         "Tamrel(\x89\xBC)"
         "CPU\x82\xCD\x95\x73\x90\xB3\x96\xBD\x97\xDF\x82\xF0\x8C\x9F\x8F\x6F\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42",
         "Tamrel(\xE4\xBB\xAE)"
         "CPU\xE3\x81\xAF\xE4\xB8\x8D\xE6\xAD\xA3\xE5\x91\xBD\xE4\xBB\xA4\xE3\x82\x92\xE6\xA4\x9C\xE5\x87\xBA"
         "\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82"},  // Tamrel(仮)CPUは不正命令を検出しました。
        {"the banner's ideograph", "Tamrel(\x89\xBC)", "Tamrel(\xE4\xBB\xAE)"},
        {"ASCII unchanged", " OF: 0x0000\n", " OF: 0x0000\n"},
        {"half-width katakana", "\xB1\xDF", "\xEF\xBD\xB1\xEF\xBE\x9F"},  // ｱﾟ
        {"pair not in the table",
         "a\x88\x9F"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                                               // U+FFFD
        {"lead byte at the end", "a\x89", "a\xEF\xBF\xBD"},  // U+FFFD, NUL not taken
        {"byte that starts nothing", "\x80\xA0\xFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(utf8(r.cp932), r.want);
    }
}

TEST(Cp932, ToUtf8_StopsAtAWholeCharacterWhenOutOfRoom) {
    EXPECT_EQ(utf8("ab\x89\xBC", 4), "ab");
    EXPECT_EQ(utf8("ab\x89\xBC", 5), "ab\xE4\xBB\xAE");
}

TEST(Cp932, Utf8Locale_FirstSetVariableDecides) {
    struct row {
        const char *all, *ctype, *lang;
        bool want;
    };
    const std::vector<row> rows = {
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "en_US.utf8", true},
        {nullptr, nullptr, "ja_JP.Utf-8", true},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "ja_JP.SJIS", false},
        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "C.UTF-8", false},     // LC_ALL first
        {"", nullptr, "C.UTF-8", true},       // empty counts as unset
        {nullptr, "en_US.UTF-8", "C", true},  // then LC_CTYPE
        {nullptr, "POSIX", "C.UTF-8", false},
        {"", "", "de_DE.UTF-8", true},
        {"C.UTF-8", "C", "C", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.all ? r.all : "-") + " " + (r.ctype ? r.ctype : "-") + " " +
                     (r.lang ? r.lang : "-"));
        EXPECT_EQ(utf8_locale(r.all, r.ctype, r.lang), r.want);
    }
}

namespace {
int calls;
int counted() {
    ++calls;
    return nextkey();
}
}  // namespace

TEST_F(machine, KeySeam_AfterTheEnd_NeverAskedAgain) {
    con_keys(counted);
    calls = 0;
    keyq = {'a'};
    EXPECT_FALSE(con_ended());
    EXPECT_EQ(con_getch(), 'a');
    EXPECT_FALSE(con_ended());
    EXPECT_EQ(con_getch(), -1);
    EXPECT_TRUE(con_ended());
    keyq = {'b'};  // too late: the input has ended
    EXPECT_EQ(con_getche(), -1);
    EXPECT_EQ(con_getch(), -1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(con_ended());
    EXPECT_EQ(out(), "");
    con_keys(counted);  // a new key source starts afresh
    EXPECT_FALSE(con_ended());
    EXPECT_EQ(con_getch(), 'b');
}

namespace {
std::string other;
void other_sink(const char* p, std::size_t n) { other.append(p, n); }
struct idled {};
std::string before_idle;
void idle_sink(const char* p, std::size_t n) {
    if (!p) throw idled{};
    before_idle.append(p, n);
}
}  // namespace

TEST_F(machine, Sink_GivesTheOneItReplaces) {
    EXPECT_EQ(con_sink(other_sink), capture);
    con_write("xy", 2);
    con_flush();
    EXPECT_EQ(con_sink(capture), other_sink);
    EXPECT_EQ(other, "xy");
    EXPECT_EQ(out(), "");
}

TEST_F(machine, Idle_FlushesToTheSinkThenCallsItWithNothing) {
    con_sink(idle_sink);
    before_idle.clear();
    con_write("last", 4);
    EXPECT_THROW(con_idle(), idled);
    EXPECT_EQ(before_idle, "last");
}

// Writes data through a file buffer as the trace does, a buffer at a time:
// 0, or the errno of the write that failed.
static int put_all(int fd, const std::string& data) {
    static con_file f;
    f.fd = fd;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t k = std::min(sizeof f.buf, data.size() - at);
        std::memcpy(f.buf, data.data() + at, k);
        f.len.store(static_cast<int>(k));
        if (const int e = con_file_flush(f)) {
            f.len.store(0);
            f.off.store(0);
            return e;
        }
        at += k;
    }
    return 0;
}

// What the trace file is written with: into a non-blocking pipe whose
// reader takes a page at a time, every byte arrives once and in order,
// and a reader that has gone is an error, not a hang.
TEST(FileFlush, NonBlockingPipe_EveryByteOnce) {
    std::string data;
    for (int i = 0; data.size() < (1u << 20); ++i) data += std::to_string(i) + ' ';
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
    std::string got;
    std::thread reader([&] {
        char b[4096];
        for (ssize_t n; (n = read(p[0], b, sizeof b)) > 0;) {
            got.append(b, static_cast<std::size_t>(n));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    EXPECT_EQ(put_all(p[1], data), 0);
    sys_close(p[1]);
    reader.join();
    close(p[0]);
    EXPECT_TRUE(got == data) << got.size() << " bytes of " << data.size();

    ASSERT_EQ(pipe(p), 0);
    fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
    close(p[0]);
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(put_all(p[1], data), EPIPE);
    sys_close(p[1]);
}
