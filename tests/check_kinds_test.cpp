// tamrel-check on a table of answers of every kind: right (a source and
// its image), wrong output, wrong end, endless, waiting for keys past the
// input, flooding the output, running off the image after the right
// bytes, not assembling, not a COM file. TAMREL_CMD names another
// platform's build to start instead ("wine …/tamrel-check.exe"): the lines
// must be the same there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner.h"

namespace {

const char exercise_text[] = R"({"title": "Say Hi", "tests": [
    {"name": "says Hi", "output": "Hi", "end": "terminated"},
    {"name": "with a key", "input": "k", "output": "Hi", "end": "terminated"}]})";

// The program's first lines: it writes "H" then "i".
const std::string says_hi = "org 100h\nmov dl, 'H'\nmov ah, 2\nint 21h\nmov dl, 'i'\nint 21h\n";

struct answer {
    const char* file;
    std::string text;
    std::vector<std::string> lines;  // tamrel-check's lines for it
    std::vector<std::string> ends;   // the ends --json gives, a test each
};

const std::vector<answer>& answers() {
    static const std::vector<answer> a = {
        {"right.asm",
         says_hi + "int 20h\n",
         {"pass: says Hi (terminated at 000a, 6 instructions, 2 bytes)",
          "pass: with a key (terminated at 000a, 6 instructions, 2 bytes)"},
         {"terminated", "terminated"}},
        {"right.com",
         std::string("\xB2H\xB4\x02\xCD\x21\xB2i\xCD\x21\xCD\x20", 12),
         {"pass: says Hi (terminated at 000a, 6 instructions, 2 bytes)",
          "pass: with a key (terminated at 000a, 6 instructions, 2 bytes)"},
         {"terminated", "terminated"}},
        {"wrongout.asm",
         "org 100h\nmov dl, 'H'\nmov ah, 2\nint 21h\nmov dl, 'o'\nint 21h\nint 20h\n",
         {"FAIL: says Hi: output differs at byte 1: expected \"Hi\", received \"Ho\" (terminated at 000a, 6 "
          "instructions, 2 bytes)",
          "FAIL: with a key: output differs at byte 1: expected \"Hi\", received \"Ho\" (terminated at 000a, 6 "
          "instructions, 2 bytes)"},
         {"terminated", "terminated"}},
        {"wrongend.asm",
         says_hi + "int3\n",
         {"FAIL: says Hi: ended breakpoint, expected terminated (breakpoint at 000a, 6 instructions, 2 bytes)",
          "FAIL: with a key: ended breakpoint, expected terminated (breakpoint at 000a, 6 instructions, 2 bytes)"},
         {"breakpoint", "breakpoint"}},
        {"endless.asm",
         says_hi + "l: jmp short l\n",
         {"FAIL: says Hi: ended endless, expected terminated (endless at 000a, 6 instructions, 2 bytes)",
          "FAIL: with a key: ended endless, expected terminated (endless at 000a, 6 instructions, 2 bytes)"},
         {"endless", "endless"}},
        {"keys.asm",
         says_hi + "k: mov ah, 8\nint 21h\njmp short k\n",
         {"FAIL: says Hi: ended input-ended, expected terminated (input-ended at 000c, 7 instructions, 2 bytes)",
          "FAIL: with a key: ended input-ended, expected terminated (input-ended at 000c, 10 instructions, 2 bytes)"},
         {"input-ended", "input-ended"}},
        {"floods.asm",
         "org 100h\nl: mov dl, 'H'\nmov ah, 2\nint 21h\njmp short l\n",
         {"FAIL: says Hi: output differs at byte 1: expected \"Hi\", received \"HHHHHHHHH\" (1048577 bytes written): "
          "ended limit, expected terminated (limit at 0006, 4194307 instructions, 1048577 bytes)",
          "FAIL: with a key: output differs at byte 1: expected \"Hi\", received \"HHHHHHHHH\" (1048577 bytes "
          "written): ended limit, expected terminated (limit at 0006, 4194307 instructions, 1048577 bytes)"},
         {"limit", "limit"}},
        {"offend.asm",
         says_hi,
         {"FAIL: says Hi: ended image-end, expected terminated (image-end at 000a, 5 instructions, 2 bytes)",
          "FAIL: with a key: ended image-end, expected terminated (image-end at 000a, 5 instructions, 2 bytes)"},
         {"image-end", "image-end"}},
        {"asmerr.asm",
         "org 100h\nmov dl, 'H'\nmov ah,\n",
         {"FAIL: does not assemble: line 3, column 8: ERROR"},
         {"asm-error"}},
        {"notcom.com", std::string(70000, '\0'), {"FAIL: not a COM file: larger than 65,535 bytes"}, {"not-com"}},
    };
    return a;
}

// A run of tamrel-check, given time for its longest start (wine's).
result check(const std::vector<std::string>& args) {
    run_opts o;
    o.timeout = 120;
    return run(args, o);
}

struct check_kinds : ::testing::Test {
    std::vector<std::string> args{"hi.exercise.json"};
    void SetUp() override {
        write_file(in_scratch("hi.exercise.json"), exercise_text);
        for (const answer& a : answers()) {
            write_file(in_scratch(a.file), a.text);
            args.push_back(a.file);
        }
    }
};

// The assembler's own words are its tests' to hold.
std::string without_asm_words(std::string out) {
    const std::string place = "line 3, column 8: ";
    const std::size_t from = out.find(place);
    if (from == std::string::npos) return out;
    const std::size_t to = out.find('\n', from);
    out.replace(from + place.size(), to - from - place.size(), "ERROR");
    return out;
}

TEST_F(check_kinds, every_kind_of_answer_has_its_verdict) {
    std::string want;
    for (const answer& a : answers())
        for (const std::string& l : a.lines) want += std::string(a.file) + ": " + l + "\n";
    want += "tamrel-check: 2 of 10 files passed every test; 4 of 20 tests passed\n";
    const result r = check(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(without_asm_words(r.out), want);
    EXPECT_EQ(r.err, "");
    // In parallel: the same lines, in the same order.
    std::vector<std::string> jobs{"-j", "3"};
    jobs.insert(jobs.end(), args.begin(), args.end());
    const result j = check(jobs);
    EXPECT_EQ(j.status, 1);
    EXPECT_EQ(without_asm_words(j.out), want);
}

TEST_F(check_kinds, json_gives_each_end) {
    std::vector<std::string> json{"--json"};
    json.insert(json.end(), args.begin(), args.end());
    const result r = check(json);
    EXPECT_EQ(r.status, 1);
    std::string want;
    for (const answer& a : answers())
        for (const std::string& e : a.ends) want += std::string(a.file) + " " + e + "\n";
    // Each line's file and end, read plainly from its JSON object.
    std::string got;
    for (std::size_t at = 0; at < r.out.size();) {
        const std::size_t nl = r.out.find('\n', at);
        const std::string l = r.out.substr(at, nl - at);
        at = nl == std::string::npos ? r.out.size() : nl + 1;
        const auto field = [&l](const std::string& name) {
            const std::size_t f = l.find("\"" + name + "\":\"");
            if (f == std::string::npos) return std::string("?");
            const std::size_t from = f + name.size() + 4;
            return l.substr(from, l.find('"', from) - from);
        };
        got += field("file") + " " + field("end") + "\n";
    }
    EXPECT_EQ(got, want);
}

TEST_F(check_kinds, a_right_answer_alone_has_status_0) {
    const result r = check({"hi.exercise.json", "right.asm", "right.com"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(r.out.rfind("tamrel-check: ")),
              "tamrel-check: 2 of 2 files passed every test; 4 of 4 tests passed\n");
}

}  // namespace
