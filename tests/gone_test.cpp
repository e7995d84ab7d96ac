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

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child.h"
#include "runner.h"

namespace {

std::string in_scratch(const std::string& name) { return scratch() + "/" + name; }

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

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
