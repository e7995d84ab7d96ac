// The tamrel-check command: its lines and summary, --json, the exit
// statuses, a bad exercise named by its field, and -j giving the same
// lines in the same order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "check/json.h"
#include "files.h"

namespace {

namespace fs = std::filesystem;

const char exercise_text[] = R"({"title": "Say hello", "tests": [
    {"name": "prints Hello", "output": "Hello", "end": "terminated"},
    {"name": "with a key", "input": "k", "output": "Hello", "end": "terminated"}]})";

struct check_cli : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = new_dir("check-cli");
        ASSERT_FALSE(dir.empty());
        write("hello.exercise.json", exercise_text);
        write("right.asm", "org 100h\nmov ah, 9\nmov dx, t\nint 21h\nint 20h\nt: db 'Hello$'\n");
        write("right.com", std::string("\xB4\x09\xBA\x09\x01\xCD\x21\xCD\x20Hello$", 15));
        write("offend.asm", "org 100h\nmov ah, 9\nmov dx, t\nint 21h\njmp short e\nt: db 'Hello$'\ne:\n");
        write("keys.asm",
              "org 100h\nmov ah, 9\nmov dx, t\nint 21h\nk: mov ah, 8\nint 21h\njmp short k\nt: db 'Hello$'\n");
        write("bad.asm", "org 100h\n  push ax\n");
        write("big.com", std::string(70000, '\x90'));
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    void write(const char* name, const std::string& text) { write_file((dir / name).string(), text); }
    // Runs tamrel-check with args in dir; gives its status, the output in
    // out and standard error in err.
    int run(const std::string& args, std::string& out, std::string& err) {
        const std::string cmd = "cd '" + dir.string() + "' && '" TAMREL_CHECK_BIN "' " + args + " 2>err.txt >out.txt";
        const int st = std::system(cmd.c_str());
        out = slurp(dir / "out.txt");
        err = slurp(dir / "err.txt");
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
};

TEST_F(check_cli, passes_with_status_0) {
    std::string out, err;
    EXPECT_EQ(run("hello.exercise.json right.asm right.com", out, err), 0);
    EXPECT_EQ(out,
              "right.asm: pass: prints Hello (terminated at 0007, 4 instructions, 5 bytes)\n"
              "right.asm: pass: with a key (terminated at 0007, 4 instructions, 5 bytes)\n"
              "right.com: pass: prints Hello (terminated at 0007, 4 instructions, 5 bytes)\n"
              "right.com: pass: with a key (terminated at 0007, 4 instructions, 5 bytes)\n"
              "tamrel-check: 2 of 2 files passed every test; 4 of 4 tests passed\n");
    EXPECT_EQ(err, "");
}

TEST_F(check_cli, tells_each_failure_with_status_1) {
    std::string out, err;
    EXPECT_EQ(run("hello.exercise.json right.asm offend.asm keys.asm bad.asm big.com missing.com", out, err), 1);
    // The assembler's own words are its tests' to hold.
    const std::string place = "line 2, column 3: ";
    const std::size_t from = out.find(place), to = out.find('\n', from);
    ASSERT_NE(from, std::string::npos);
    out.replace(from + place.size(), to - from - place.size(), "MESSAGE");
    EXPECT_EQ(
        out,
        "right.asm: pass: prints Hello (terminated at 0007, 4 instructions, 5 bytes)\n"
        "right.asm: pass: with a key (terminated at 0007, 4 instructions, 5 bytes)\n"
        "offend.asm: FAIL: prints Hello: ended image-end, expected terminated (image-end at 000f, 4 instructions, "
        "5 bytes)\n"
        "offend.asm: FAIL: with a key: ended image-end, expected terminated (image-end at 000f, 4 instructions, "
        "5 bytes)\n"
        "keys.asm: FAIL: prints Hello: ended input-ended, expected terminated (input-ended at 0009, 5 "
        "instructions, 5 bytes)\n"
        "keys.asm: FAIL: with a key: ended input-ended, expected terminated (input-ended at 0009, 8 "
        "instructions, 5 bytes)\n"
        "bad.asm: FAIL: does not assemble: line 2, column 3: MESSAGE\n"
        "big.com: FAIL: not a COM file: larger than 65,535 bytes\n"
        "missing.com: FAIL: cannot be read\n"
        "tamrel-check: 1 of 6 files passed every test; 2 of 12 tests passed\n");
}

TEST_F(check_cli, writes_json_lines) {
    std::string out, err;
    EXPECT_EQ(run("--json hello.exercise.json right.com keys.asm bad.asm", out, err), 1);
    std::size_t at = 0;
    int lines = 0;
    for (std::size_t nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1, ++lines) {
        json v;
        std::string error;
        ASSERT_TRUE(json_read(out.substr(at, nl - at), v, error)) << error << ": " << out.substr(at, nl - at);
        ASSERT_EQ(v.kind, json_object);
        for (const char* f : {"file", "test", "pass", "end", "at", "first_difference", "instructions", "bytes"})
            EXPECT_NE(json_get(v, f), nullptr) << f;
    }
    EXPECT_EQ(at, out.size());
    EXPECT_EQ(lines, 5);  // two tests of two files, and one line for the source that does not assemble
    EXPECT_EQ(out.substr(0, out.find('\n')),
              "{\"file\":\"right.com\",\"test\":\"prints Hello\",\"pass\":true,\"end\":\"terminated\",\"at\":7,"
              "\"first_difference\":null,\"instructions\":4,\"bytes\":5}");
    EXPECT_NE(
        out.find("{\"file\":\"keys.asm\",\"test\":\"with a key\",\"pass\":false,\"end\":\"input-ended\",\"at\":9,"),
        std::string::npos);
    EXPECT_NE(out.find("{\"file\":\"bad.asm\",\"test\":null,\"pass\":false,\"end\":\"asm-error\",\"at\":null,"
                       "\"first_difference\":null,\"instructions\":0,\"bytes\":0,\"errors\":[{\"line\":2,\"col\":3,"),
              std::string::npos)
        << out;
}

TEST_F(check_cli, j_gives_the_same_lines_in_the_same_order) {
    std::string args = "hello.exercise.json";
    for (int i = 0; i < 12; ++i)
        for (const char* f : {" right.asm", " keys.asm", " bad.asm", " offend.asm", " right.com"}) args += f;
    std::string one, many, err;
    EXPECT_EQ(run(args, one, err), 1);
    for (const char* j : {"-j 4 ", "-j3 ", "-j 100 "}) {
        EXPECT_EQ(run(j + args, many, err), 1) << j;
        EXPECT_EQ(many, one) << j;
        EXPECT_EQ(err, "");
    }
    EXPECT_EQ(run("--json -j 4 hello.exercise.json right.asm right.com", many, err), 0);
}

TEST_F(check_cli, refuses_bad_usage_and_bad_exercises_with_status_2) {
    struct row {
        const char* args;
        const char* err;
    };
    write("wrong.exercise.json", R"({"tests": [{"end": "done"}]})");
    write("broken.exercise.json", "{\"tests\": [");
    for (const row& r :
         {row{"", "usage: tamrel-check [--json] [-j N] EXERCISE.json FILE...\n"},
          row{"hello.exercise.json", "usage: tamrel-check [--json] [-j N] EXERCISE.json FILE...\n"},
          row{"-x hello.exercise.json right.asm",
              "tamrel-check: unknown option -x\nusage: tamrel-check [--json] [-j N] EXERCISE.json FILE...\n"},
          row{"-j 0 hello.exercise.json right.asm",
              "tamrel-check: -j wants a number of processes from 1 to 1024\nusage: tamrel-check [--json] [-j N] "
              "EXERCISE.json FILE...\n"},
          row{"none.json right.asm", "tamrel-check: cannot read none.json: No such file or directory\n"},
          row{"wrong.exercise.json right.asm",
              "tamrel-check: wrong.exercise.json: tests[0].end: \"done\" is no end; the ends are terminated, "
              "breakpoint, illegal, endless, image-end, input-ended, limit\n"},
          row{"broken.exercise.json right.asm",
              "tamrel-check: broken.exercise.json: line 1, column 12: the text ends where a value should be\n"}}) {
        std::string out, err;
        EXPECT_EQ(run(r.args, out, err), 2) << r.args;
        EXPECT_EQ(out, "") << r.args;
        EXPECT_EQ(err, r.err) << r.args;
    }
    std::string out, err;
    EXPECT_EQ(run("--help", out, err), 0);
    EXPECT_EQ(out, "usage: tamrel-check [--json] [-j N] EXERCISE.json FILE...\n");
}

}  // namespace
