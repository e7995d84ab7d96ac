// Regression tests for faults the fuzzer found, in-process through the
// exit seam (the fuzz inputs that found them are in fuzz/corpus).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "expected.h"
#include "files.h"
#include "harness.h"

namespace {

// The lowest free file descriptor: a descriptor left open moves it up.
int lowest_free_fd() {
    const int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return fd;
}

}  // namespace

// load ends the run without the file still open when the file is too
// large or cannot be read: with the exit replaced by a jump (fuzzing), a
// FILE and its descriptor kept open per such input would run out
// (fuzz/corpus/size-over.com).
TEST_F(machine, Load_EndsWithoutKeepingTheFileOpen) {
    const std::string big = in_scratch("size-over.com");
    write_file(big, std::string(65536, '\x90'));
    struct row {
        const char* name;
        std::string path, want;
    };
    const std::vector<row> rows = {
        {"65,536 bytes", big, sizeover},
        {"a directory", scratch(), notfound},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const int before = lowest_free_fd();
        for (int i = 0; i < 3; ++i) {
            SetUp();
            EXPECT_EQ(ends([&] { load(r.path.c_str()); }), r.want);
        }
        EXPECT_EQ(lowest_free_fd(), before);
    }
    unlink(big.c_str());
}
