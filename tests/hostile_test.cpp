// Hostile and odd inputs for the built binary: paths that cannot be
// opened, files that never end, names that look like formats, images that
// jump to the edges of the buffer, and every opcode byte where the image
// runs out. Each has one clear outcome on stdout and exit status 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "expected.h"
#include "runner.h"

namespace {

// A 65,535-byte image (the largest) of NOPs with the given bytes at its end.
bytes largest_ending(const bytes& tail, std::size_t size = 65535) {
    bytes b(size, 0x90);
    std::copy(tail.begin(), tail.end(), b.end() - static_cast<long>(tail.size()));
    return b;
}

}  // namespace

// ------------------------------------------------------------ paths
TEST(Hostile, PathsThatCannotBeOpened_FileNotFound) {
    mkdir(in_scratch("a-dir").c_str(), 0755);
    symlink("loop-b", in_scratch("loop-a").c_str());
    symlink("loop-a", in_scratch("loop-b").c_str());
    symlink("self-loop", in_scratch("self-loop").c_str());
    symlink("nowhere", in_scratch("dangling").c_str());
    write_image("plain.com", hello);
    std::string deep;  // 5,000 characters of "./" steps: longer than any path may be
    for (int i = 0; i < 2497; ++i) deep += "./";
    deep += "xx.com";
    struct row {
        const char* name;
        std::string path;
    };
    const std::vector<row> rows = {
        {"a directory", "a-dir"},
        {"a directory, trailing slash", "a-dir/"},
        {"the empty path", ""},
        {"a name of 5,000 characters", std::string(5000, 'a')},
        {"a path of 5,000 characters", deep},
        {"bytes that are not UTF-8, no such file", "\xFF\xFE\xC3\x28-missing.com"},
        {"a symlink loop", "loop-a"},
        {"a symlink to itself", "self-loop"},
        {"a dangling symlink", "dangling"},
        {"a file used as a directory", "plain.com/"},
        {"format directives, no such file", "%s%n%s%n%x%n.com"},
    };
    ASSERT_EQ(deep.size(), 5000u);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        expect_run(run({r.path}), notfound);
    }
}

TEST(Hostile, OddNames_RunLikeAnyOther) {
    // Names are only ever passed to fopen, never printed or used as a format.
    for (const std::string name :
         {"\xFF\xFE\xC3\x28.com", "%s%n%s%n%p%n.com", "%n%n%n%n%n%n%n%n", "new\nline.com", "-dash.com"}) {
        SCOPED_TRACE(name);
        write_image(name, hello);
        expect_run(run({name}), "Hello" + normal);
    }
}

TEST(Hostile, Unreadable_FileNotFound) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, who may read any file: the permission test needs a normal user";
    write_image("unreadable.com", hello);
    ASSERT_EQ(chmod(in_scratch("unreadable.com").c_str(), 0), 0);
    expect_run(run({"unreadable.com"}), notfound);
}

// ------------------------------------------------------ special files
TEST(Hostile, DevNull_EmptyImage_NoOutput) { expect_run(run({"/dev/null"}), ""); }

TEST(Hostile, DevZero_SizeOver) { expect_run(run({"/dev/zero"}), sizeover); }

TEST(Hostile, SparseGigabyte_SizeOver) {
    const std::string path = in_scratch("sparse.com");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);  // 1 GiB of holes: no disk used
    close(fd);
    expect_run(run({"sparse.com"}), sizeover);
    unlink(path.c_str());
}

TEST(Hostile, StreamThatNeverEnds_ReadsOneBufferfulOnly) {
    // A FIFO that this test keeps open for writing never reaches its end:
    // tamrel must stop at 65,536 bytes, report the size, and not wait for
    // more. Whatever it did not read is still in the FIFO afterwards.
    const std::string path = in_scratch("endless.fifo");
    unlink(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);  // a writer, so tamrel's open does not block
    ASSERT_GE(fd, 0);
    ASSERT_GE(fcntl(fd, F_SETPIPE_SZ, 1 << 20), 1 << 19);
    const std::vector<char> nops(1 << 19, '\x90');
    ASSERT_EQ(write(fd, nops.data(), nops.size()), static_cast<ssize_t>(nops.size()));
    expect_run(run({"endless.fifo"}), sizeover);
    std::size_t left = 0;
    char b[65536];
    for (ssize_t n; (n = read(fd, b, sizeof b)) > 0;) left += static_cast<std::size_t>(n);
    close(fd);
    unlink(path.c_str());
    const std::size_t consumed = nops.size() - left;
    EXPECT_GE(consumed, 65536u);
    EXPECT_LE(consumed, 65536u + 4096u);  // at most one stdio buffer read ahead
}

// ------------------------------------------------ edges of the buffer
TEST(Hostile, LargestImage_LastInstructionCutShort) {
    // Operand bytes past the image read 0, inside the buffer and beyond it.
    struct row {
        const char* name;
        bytes tail;
        std::string want;
    };
    const std::vector<row> rows = {
        {"B4, imm8 missing", {0xB4}, reported(0x10000, 0)},
        {"B8, both operand bytes missing", {0xB8}, reported(0x10001, 0)},
        {"A1 12, high byte missing", {0xA1, 0x12}, "MOV_AX_P: 0012\n" + reported(0x10000, 0)},
        {"A1, both bytes missing", {0xA1}, "MOV_AX_P: 0000\n" + reported(0x10001, 0)},
        {"8B 06 12, high byte missing", {0x8B, 0x06, 0x12}, "MOV_X_P: 0012\n" + reported(0x10000, 0)},
        {"8B 1E, address missing", {0x8B, 0x1E}, "MOV_X_P: 0000\n" + reported(0x10001, 0)},
        {"8B, ModRM and address missing", {0x8B}, "MOV_X_P: 0000\n" + reported(0x10002, 0)},
        {"CD, vector missing: INT 00h does nothing", {0xCD}, reported(0x10000, 0)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        expect_run(run_image(largest_ending(r.tail)), r.want);
    }
}

TEST(Hostile, Jumps_ToTheBufferEdgesAndPast) {
    struct row {
        const char* name;
        bytes image;
        std::string want;
    };
    const std::vector<row> rows = {
        {"back to the first byte", {0x90, 0xEB, 0xFD}, "tamrel: [endless loop]@0000\n"},
        {"one before the first byte", {0xEB, 0xFD}, reported(-1, 0)},
        {"far before the first byte", {0x90, 0x90, 0xEB, 0x80}, reported(-124, 0)},
        {"to the buffer's last byte, past the image", largest_ending({0xEB, 0x01}, 65534), reported(0xFFFF, 0)},
        {"to the buffer's last byte, the end of the largest image", largest_ending({0xEB, 0x01, 0x90}), ""},
        {"one past the buffer", largest_ending({0xEB, 0x02, 0x90}), reported(0x10000, 0)},
        {"as far past the buffer as a jump goes", largest_ending({0xEB, 0x7F}), reported(65533 + 2 + 0x7F, 0)},
        {"past the image, inside the buffer", largest_ending({0xEB, 0x7F, 0x90}, 65400), reported(65397 + 2 + 0x7F, 0)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        expect_run(run_image(r.image), r.want);
    }
}

// ------------------------------------------------------ every opcode
// What one opcode byte does when it is the last byte of the image, at
// image offset at, with nothing but NOPs before it; written from the
// opcode table. Operand bytes read 0.
static std::string last_byte(int op, long at) {
    switch (op) {
    case 0x90:
    case 0x91:
    case 0x92:
    case 0x93: return "";  // the scan reaches the end
    case 0x87:
    case 0x88:
    case 0x89:
    case 0xCD:
    case 0xEB: return reported(at + 2, 0);  // INT 00h, JMP +0
    case 0xA1: return "MOV_AX_P: 0000\n" + reported(at + 3, 0);
    case 0x8B: return "MOV_X_P: 0000\n" + reported(at + 4, 0);
    case 0xCC: return "tamrel: [breakpoint]@int3\n";
    default:
        if (op >= 0xB0 && op <= 0xB7) return reported(at + 2, 0);
        if (op >= 0xB8 && op <= 0xBB) return reported(at + 3, 0);
        return reported(at, op);
    }
}

TEST(Hostile, EveryOpcode_AsOneByteImage) {
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE(op);
        expect_run(run_image({static_cast<std::uint8_t>(op)}), last_byte(op, 0));
    }
}

TEST(Hostile, EveryOpcode_AsLastByteOfLargestImage) {
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE(op);
        expect_run(run_image(largest_ending({static_cast<std::uint8_t>(op)})), last_byte(op, 65534));
    }
}
