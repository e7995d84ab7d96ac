// The tamrel-asm command: its default output name, the diagnostics on
// standard error in FILE:LINE:COL form with status 1 and no output, the
// listing, its usage errors, and outputs that are written whole or not at
// all and never remove what tamrel-asm did not make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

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
    std::string read(const char* name) { return slurp(dir / name); }
    // Runs the shell line in dir, where $A is tamrel-asm; gives its status.
    int shell(const std::string& line) {
        const std::string cmd = "cd '" + dir.string() + "' && A='" TAMREL_ASM_BIN "' && { " + line + "; }";
        const int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    // Runs tamrel-asm with args in dir; gives its status, stderr in err.
    int run(const std::string& args, std::string& err) {
        const int st = shell("\"$A\" " + args + " 2>err.txt >out.txt");
        err = read("err.txt");
        return st;
    }
};

// The first line of err.
std::string first(const std::string& err) { return err.substr(0, err.find('\n')); }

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

// A trap is a warning at its place, with what to write; the image is the
// one written (int 21 is CD 15) and the status stays 0.
TEST_F(asm_cli, teaching_warnings_keep_status_0_and_the_bytes) {
    write("t.asm", "org 100h\nmov ah, 4Ch\nmov dl, 'x'\nint 21\nint 21h\n");
    std::string err;
    EXPECT_EQ(run("t.asm", err), 0);
    EXPECT_EQ(err,
              "t.asm:2:1: warning: 4Ch does nothing in tamrel: end with int 20h\n"
              "t.asm:4:5: warning: int 21 is int 15h (CD 15): did you mean 21h?\n");
    EXPECT_EQ(slurp(dir / "t.com"), std::string("\xB4\x4C\xB2x\xCD\x15\xCD\x21", 8));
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
    EXPECT_EQ(run("--version", err), 0);
    EXPECT_EQ(read("out.txt"), "tamrel-asm " TAMREL_VERSION "\n");
    EXPECT_EQ(run("-v", err), 0);
    EXPECT_EQ(read("out.txt"), "tamrel-asm " TAMREL_VERSION "\n");
    struct row {
        const char* args;
        const char* first;  // the first line on standard error
    } rows[] = {
        {"a.asm -o", "tamrel-asm: -o needs a file after it: -o OUT.com (- for standard output)"},
        {"a.asm -l", "tamrel-asm: -l needs a file after it: -l LISTING (- for standard output)"},
        {"a.asm b.asm", "tamrel-asm: one source only, not also b.asm"},
        {"a.asm -o a.asm", "tamrel-asm: -o a.asm is the source itself: name another file"},
        {"a.asm -o ./a.asm", "tamrel-asm: -o ./a.asm is the source itself: name another file"},
        {"a.asm -o hard.asm", "tamrel-asm: -o hard.asm is the source itself: name another file"},
        {"a.asm -l a.asm", "tamrel-asm: -l a.asm is the source itself: name another file"},
        {"a.asm -o x -l x", "tamrel-asm: -l x is also the output: name another file for the listing"},
        {"a.asm -o x -l ./x", "tamrel-asm: -l ./x is also the output: name another file for the listing"},
        {"a.asm -o - -l -", "tamrel-asm: -l - is also the output: name another file for the listing"},
        {"- < a.asm", "tamrel-asm: - is no file of its own to name the output after: give it with -o OUT.com"},
        {"/dev/stdin < a.asm",
         "tamrel-asm: /dev/stdin is no file of its own to name the output after: give it with -o OUT.com"},
    };
    ASSERT_EQ(link((dir / "a.asm").c_str(), (dir / "hard.asm").c_str()), 0);
    for (const row& r : rows) {
        EXPECT_EQ(run(r.args, err), 1) << r.args;
        EXPECT_EQ(first(err), r.first) << r.args;
        EXPECT_EQ(read("a.asm"), "org 100h\nnop\n") << r.args;
        EXPECT_FALSE(fs::exists(dir / "x")) << r.args;
    }
    EXPECT_FALSE(fs::exists("/dev/stdin.com"));
}

TEST_F(asm_cli, dash_is_standard_input_and_output) {
    write("a.asm", "org 100h\nnop\nint 20h\n");
    std::string err;
    EXPECT_EQ(run("- -o - < a.asm", err), 0) << err;
    EXPECT_EQ(read("out.txt"), "\x90\xCD\x20");
    EXPECT_EQ(run("/dev/stdin -o b.com < a.asm", err), 0) << err;
    EXPECT_EQ(read("b.com"), "\x90\xCD\x20");
    EXPECT_EQ(run("a.asm -o c.com -l -", err), 0) << err;
    EXPECT_EQ(read("out.txt"),
              "     1                              org 100h\n"
              "     2 00000000 90                  nop\n"
              "     3 00000001 CD20                int 20h\n");
    write("e.asm", "org 100h\nfoo\n");
    EXPECT_EQ(run("- -o - < e.asm", err), 1);
    EXPECT_EQ(first(err).rfind("-:2:1: error: ", 0), 0u) << err;
    EXPECT_EQ(read("out.txt"), "");
}

// A write that fails leaves no output and every older one as it was: under
// a file size limit (no SIGXFSZ), into a missing directory for the
// listing, and after a failed assembly; a symbolic link stays a link.
TEST_F(asm_cli, all_or_nothing) {
    write("big.asm", "org 100h\ntimes 4000 db 0\n");
    write("a.asm", "org 100h\nnop\n");
    write("bad.asm", "org 100h\nfoo\n");
    std::string err;
    EXPECT_EQ(shell("ulimit -f 1 && \"$A\" big.asm 2>err.txt"), 1);
    EXPECT_EQ(read("err.txt"), "tamrel-asm: cannot write big.com: File too large\n");
    EXPECT_FALSE(fs::exists(dir / "big.com"));
    write("big.com", "old");
    EXPECT_EQ(shell("ulimit -f 1 && \"$A\" big.asm 2>err.txt"), 1);
    EXPECT_EQ(read("big.com"), "old");
    EXPECT_EQ(shell("ulimit -f 1 && \"$A\" a.asm -l big.lst -o big.com 2>err.txt"), 0) << read("err.txt");
    EXPECT_EQ(read("big.com"), "\x90");
    EXPECT_EQ(run("a.asm -l /nonexistent/dir/a.lst", err), 1);
    EXPECT_EQ(err, "tamrel-asm: cannot write /nonexistent/dir/a.lst: No such file or directory\n");
    EXPECT_FALSE(fs::exists(dir / "a.com"));
    write("bad.com", "old");
    write("bad.lst", "old");
    EXPECT_EQ(run("bad.asm -l bad.lst", err), 1);
    EXPECT_EQ(read("bad.com"), "old");
    EXPECT_EQ(read("bad.lst"), "old");
    write("real.com", "old");
    ASSERT_EQ(symlink("real.com", (dir / "link.com").c_str()), 0);
    EXPECT_EQ(run("a.asm -o link.com", err), 0) << err;
    EXPECT_TRUE(fs::is_symlink(dir / "link.com"));
    EXPECT_EQ(read("real.com"), "\x90");
    for (const fs::directory_entry& f : fs::directory_iterator(dir))  // no new file left behind
        EXPECT_EQ(f.path().filename().string().find("tamrel-asm"), std::string::npos) << f.path();
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMREL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAMREL_ASAN 1
#endif

// A source that needs more memory than the process may have is an error
// of its own, status 1, and no abort (the sanitizers' runtime needs more
// address space than this limit gives, so they leave it out).
TEST_F(asm_cli, out_of_memory_is_an_error) {
#ifdef TAMREL_ASAN
    GTEST_SKIP() << "the address sanitizer's runtime needs more address space than the limit here";
#else
    std::string line = "times 0 db 1", wide = "org 100h\n";
    for (int i = 1; i < 1000; ++i) line += ",1";
    for (int i = 0; i < 1500; ++i) wide += line + "\n";  // 3 million tokens, no byte
    write("wide.asm", wide);
    EXPECT_EQ(shell("ulimit -v 60000 && \"$A\" wide.asm 2>err.txt"), 1);
    EXPECT_EQ(read("err.txt"), "wide.asm:1:1: error: out of memory: the source is too large to assemble here\n");
    EXPECT_FALSE(fs::exists(dir / "wide.com"));
#endif
}

// What is not a regular file is written in place and never removed: a
// symbolic link to /dev/full, a character device made here (as root), a FIFO.
TEST_F(asm_cli, never_removes_what_it_did_not_make) {
    write("a.asm", "org 100h\nnop\nint 20h\n");
    std::string err;
    ASSERT_EQ(symlink("/dev/full", (dir / "full").c_str()), 0);
    EXPECT_EQ(run("a.asm -o full", err), 1);
    EXPECT_EQ(err, "tamrel-asm: cannot write full: No space left on device\n");
    EXPECT_TRUE(fs::is_symlink(dir / "full"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(run("a.asm -o a.com -l full", err), 1);
    EXPECT_FALSE(fs::exists(dir / "a.com"));
    if (geteuid() == 0) {  // a device node of its own, as /dev/full is
        ASSERT_EQ(mknod((dir / "dev").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
        EXPECT_EQ(run("a.asm -o dev", err), 1);
        EXPECT_EQ(err, "tamrel-asm: cannot write dev: No space left on device\n");
        EXPECT_TRUE(fs::is_character_file(dir / "dev"));
    }
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(shell("cat fifo > got & \"$A\" a.asm -o fifo && wait"), 0);
    EXPECT_EQ(read("got"), "\x90\xCD\x20");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

}  // namespace
