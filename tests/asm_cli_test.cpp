// The tamrel-asm command: its default output name, the diagnostics on
// standard error in FILE:LINE:COL form with status 1 and no output, the
// listing, and its usage errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files.h"

namespace {

namespace fs = std::filesystem;

struct asm_cli : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = new_dir("asm-cli");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    void write(const char* name, const std::string& text) { write_file((dir / name).string(), text); }
    // Runs tamrel-asm with args in dir; gives its status, stderr in err.
    int run(const std::string& args, std::string& err) {
        const std::string cmd = "cd '" + dir.string() + "' && '" TAMREL_ASM_BIN "' " + args + " 2>err.txt >out.txt";
        const int st = std::system(cmd.c_str());
        err = slurp(dir / "err.txt");
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
};

TEST_F(asm_cli, writes_src_with_com_by_default) {
    write("hi.asm", "org 100h\nmov ah, 9\nmov dx, t\nint 21h\nint 20h\nt: db 'Hi$'\n");
    std::string err;
    EXPECT_EQ(run("hi.asm", err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(slurp(dir / "hi.com"), std::string("\xB4\x09\xBA\x09\x01\xCD\x21\xCD\x20Hi$", 12));
    EXPECT_EQ(run("hi.asm -o other.bin", err), 0);
    EXPECT_TRUE(fs::exists(dir / "other.bin"));
}

TEST_F(asm_cli, errors_on_stderr_status_1_and_no_output) {
    write("bad.asm", "org 100h\n  xchg ax, sp\nmov [bx], ax\n");
    std::string err;
    EXPECT_EQ(run("bad.asm", err), 1);
    EXPECT_EQ(err,
              "bad.asm:2:3: error: tamrel does not run xchg ax, sp (NASM's 94): write db 87h, 0C4h, the same exchange "
              "as 87 with a ModRM byte\n"
              "bad.asm:3:5: warning: tamrel runs this memory form of 89 as two bytes that change nothing\n");
    EXPECT_FALSE(fs::exists(dir / "bad.com"));
}

TEST_F(asm_cli, warnings_alone_keep_status_0) {
    write("w.asm", "mov ah, 9\n");
    std::string err;
    EXPECT_EQ(run("w.asm", err), 0);
    EXPECT_EQ(err, "w.asm:1:1: warning: no org 100h: addresses start at 0, while tamrel loads a COM program at 100h\n");
}

TEST_F(asm_cli, listing_as_nasm_lays_it_out) {
    write("l.asm", "org 100h\nstart:\n  mov ah, 9\n  db 'abcdefghijk'\n");
    std::string err;
    ASSERT_EQ(run("l.asm -l l.lst", err), 0) << err;
    EXPECT_EQ(slurp(dir / "l.lst"),
              "     1                              org 100h\n"
              "     2                              start:\n"
              "     3 00000000 B409                  mov ah, 9\n"
              "     4 00000002 616263646566676869-   db 'abcdefghijk'\n"
              "     4 0000000B 6A6B\n");
}

TEST_F(asm_cli, usage_errors) {
    std::string err;
    EXPECT_EQ(run("", err), 1);
    EXPECT_NE(err.find("usage: tamrel-asm SRC.asm"), std::string::npos);
    EXPECT_EQ(run("nothere.asm", err), 1);
    EXPECT_NE(err.find("tamrel-asm: cannot read nothere.asm"), std::string::npos);
    EXPECT_EQ(run("-x a.asm", err), 1);
    write("a.asm", "org 100h\nnop\n");
    EXPECT_EQ(run("a.asm -o /nonexistent/dir/a.com", err), 1);
    EXPECT_NE(err.find("cannot write /nonexistent/dir/a.com"), std::string::npos);
}

}  // namespace
