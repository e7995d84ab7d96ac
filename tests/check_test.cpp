// The checker: a table of answers of every kind to one exercise, each
// with the end, verdict and counts it must get; the words of a result.
#include "check/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/exercise.h"
#include "check/json.h"
#include "examples.h"

namespace {

// The exercise of the table: print "Hello" and end; the second test gives
// keys, which a right answer never reads.
const char exercise_text[] = R"({"title": "Say hello", "tests": [
    {"name": "prints Hello", "output": "Hello", "end": "terminated"},
    {"name": "with keys", "input": "ab", "output": "Hello", "end": "terminated",
     "limit": {"instructions": 1000, "output": 64}}]})";

exercise the_exercise() {
    exercise ex;
    std::string error;
    EXPECT_TRUE(ex_read(exercise_text, ex, error)) << error;
    return ex;
}

constexpr char hello[] = "org 100h\nmov ah, 9\nmov dx, t\nint 21h\n";
constexpr char text[] = "t: db 'Hello$'\n";

struct answer {
    const char* what;
    std::string source;
    int end;            // of the first test
    bool pass;          // of the first test
    int at;             // of the first test
    std::uint64_t ins;  // instructions of the first test
    std::uint64_t bytes;
    int end2;  // of the second test
};

class answers : public ::testing::TestWithParam<answer> {};

TEST_P(answers, get_their_verdict) {
    const answer& a = GetParam();
    const exercise ex = the_exercise();
    const std::vector<check_result> rs = check_source(a.source, ex);
    ASSERT_EQ(rs.size(), 2u) << a.what;
    EXPECT_EQ(end_name(rs[0].end), std::string(end_name(a.end))) << a.what;
    EXPECT_EQ(rs[0].pass, a.pass) << a.what;
    EXPECT_EQ(rs[0].at, a.at) << a.what;
    EXPECT_EQ(rs[0].instructions, a.ins) << a.what;
    EXPECT_EQ(rs[0].bytes, a.bytes) << a.what;
    EXPECT_EQ(end_name(rs[1].end), std::string(end_name(a.end2))) << a.what;
    EXPECT_EQ(rs[1].pass, a.pass && a.end2 == end_terminated) << a.what;
    // The same answer again: the same verdict, to the instruction.
    const std::vector<check_result> again = check_source(a.source, ex);
    EXPECT_EQ(again[0].instructions, rs[0].instructions) << a.what;
    EXPECT_EQ(again[1].output, rs[1].output) << a.what;
}

const std::string head = hello, tail = text;

INSTANTIATE_TEST_SUITE_P(
    rows, answers,
    ::testing::Values(answer{"right", head + "int 20h\n" + tail, end_terminated, true, 7, 4, 5, end_terminated},
                      answer{"right, by function 00h", head + "mov ah, 0\nint 21h\n" + tail, end_terminated, true, 9, 5,
                             5, end_terminated},
                      answer{"wrong output", "org 100h\nmov ah, 9\nmov dx, t\nint 21h\nint 20h\nt: db 'Hellp$'\n",
                             end_terminated, false, 7, 4, 5, end_terminated},
                      answer{"wrong end", head + "int3\n" + tail, end_breakpoint, false, 7, 4, 5, end_breakpoint},
                      answer{"endless: a jump to itself", head + "jmp short $\n" + tail, end_endless, false, 7, 4, 5,
                             end_endless},
                      answer{"endless: the loop guard", head + "a: nop\njmp short a\n" + tail, end_endless, false, 7, 5,
                             5, end_endless},
                      answer{"illegal", head + "db 0Fh\n" + tail, end_illegal, false, 7, 3, 5, end_illegal},
                      // Reads keys after printing: none in the first test's input, two
                      // in the second's, then the read after them ends the run.
                      answer{"waits for keys after its input", head + "k: mov ah, 8\nint 21h\njmp short k\n" + tail,
                             end_input, false, 9, 5, 5, end_input},
                      // An echo of the keys for ever, past the output limit (1 MiB, and
                      // 64 bytes in the second test).
                      answer{"floods", "org 100h\nmov ah, 2\nmov dl, 'H'\na: int 21h\njmp short a\n", end_limit, false,
                             6, 2 + 2 * 1048577 - 1, 1048577, end_limit},
                      answer{"runs off the image after printing the right bytes",
                             head + "jmp short e\n" + tail + "e:\n", end_image, false, 15, 4, 5, end_image}));

TEST(check, a_source_with_errors_is_one_verdict_with_its_line_and_column) {
    const std::vector<check_result> rs = check_source("org 100h\nmov ah, 9\n  push ax\n", the_exercise());
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].end, end_asm);
    EXPECT_FALSE(rs[0].pass);
    ASSERT_FALSE(rs[0].errors.empty());
    EXPECT_EQ(rs[0].errors[0].line, 3);
    EXPECT_EQ(rs[0].errors[0].col, 3);
    EXPECT_EQ(check_text(nullptr, rs[0]).rfind("FAIL: does not assemble: line 3, column 3: `push'", 0), 0u)
        << check_text(nullptr, rs[0]);
    const std::string j = check_json(nullptr, rs[0]);
    EXPECT_EQ(j.rfind("\"test\":null,\"pass\":false,\"end\":\"asm-error\",\"at\":null,\"first_difference\":null,"
                      "\"instructions\":0,\"bytes\":0,\"errors\":[{\"line\":3,\"col\":3,\"message\":\"",
                      0),
              0u)
        << j;
}

TEST(check, an_image_over_65535_bytes_is_no_com_file) {
    const std::vector<std::uint8_t> big(0x10000, 0x90);
    const std::vector<check_result> rs = check_image(big.data(), big.size(), the_exercise());
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].end, end_notcom);
    EXPECT_FALSE(rs[0].pass);
    EXPECT_EQ(rs[0].instructions, 0u);
    // The largest COM image runs: nops to its end.
    const std::vector<check_result> ok = check_image(big.data(), 0xFFFF, the_exercise());
    ASSERT_EQ(ok.size(), 2u);
    EXPECT_EQ(ok[0].end, end_image);
    EXPECT_EQ(ok[0].instructions, 0xFFFFu);
    EXPECT_EQ(ok[1].end, end_limit);  // its limit is 1000 instructions
    EXPECT_EQ(ok[1].instructions, 1000u);
    EXPECT_EQ(ok[1].at, 1000);
}

// A test's input and registers, and the output compared byte for byte.
TEST(check, gives_keys_and_compares_registers) {
    exercise ex;
    std::string error;
    ASSERT_TRUE(ex_read(R"({"tests": [
        {"input": "x\u00e9", "output": "x\u00e9", "regs": {"ax": 233, "ah": 0, "dl": "0x7A"}},
        {"input": "x\u00e9", "output": "x\u00e9", "regs": {"ax": 234}},
        {"input": "x", "output": "x", "end": "input-ended"}]})",
                        ex, error))
        << error;
    const char echo2[] = "org 100h\nmov dl, 7Ah\nmov ah, 1\nint 21h\nmov ah, 1\nint 21h\nint 20h\n";
    const std::vector<check_result> rs = check_source(echo2, ex);
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_TRUE(rs[0].pass) << check_text(&ex.tests[0], rs[0]);
    EXPECT_EQ(rs[0].output, "x\xE9");
    EXPECT_FALSE(rs[1].pass);
    EXPECT_FALSE(rs[1].regs_ok);
    EXPECT_TRUE(rs[1].output_ok);
    EXPECT_NE(check_text(&ex.tests[1], rs[1]).find(": ax=00e9, expected 00ea"), std::string::npos);
    EXPECT_TRUE(rs[2].pass) << check_text(&ex.tests[2], rs[2]);  // the second read finds the input ended
    EXPECT_EQ(rs[2].at, 8);                                      // the second INT 21h
}

// The first difference, with the bytes around it on both sides, as JSON
// that reads back.
TEST(check, tells_the_first_difference_in_json) {
    exercise ex;
    std::string error;
    ASSERT_TRUE(
        ex_read(R"({"tests": [{"name": "abc", "output": "0123456789ABCDEFGHIJ", "end": "terminated"}]})", ex, error));
    const char src[] = "org 100h\nmov ah, 9\nmov dx, t\nint 21h\nint 20h\nt: db '0123456789AbCDEFGH', 0E9h, '$'\n";
    const std::vector<check_result> rs = check_source(src, ex);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].diff, 11u);
    const std::string j = check_json(&ex.tests[0], rs[0]);
    EXPECT_EQ(j,
              "\"test\":\"abc\",\"pass\":false,\"end\":\"terminated\",\"at\":7,\"first_difference\":{\"offset\":11,"
              "\"from\":3,\"expected\":\"3456789ABCDEFGHI\",\"received\":\"3456789AbCDEFGH\xC3\xA9\"},"
              "\"instructions\":4,\"bytes\":19");
    json v;
    ASSERT_TRUE(json_read("{" + j + "}", v, error)) << error;
    EXPECT_EQ(json_get(*json_get(v, "first_difference"), "received")->str, "3456789AbCDEFGH\xC3\xA9");
    EXPECT_EQ(check_text(&ex.tests[0], rs[0]),
              "FAIL: abc: output differs at byte 11: expected \"3456789ABCDEFGHI\", received \"3456789AbCDEFGH\\xe9\" "
              "(terminated at 0007, 4 instructions, 19 bytes)");
}

// The checker's bytes are tamrel's: every example's .out (what tamrel
// writes) is the program's bytes the checker gives, then tamrel's end
// line for the end the checker tells.
TEST(check, gives_the_bytes_tamrel_writes_for_every_example) {
    int n = 0;
    for (const std::filesystem::path& com : example_coms()) {
        SCOPED_TRACE(com.filename().string());
        const std::string image = slurp(com), out = slurp(beside(com, ".out"));
        ex_test t;
        t.input = example_keys(com).value_or("");
        if (endless(com)) t.limit.output = out.size();  // its .out holds the first bytes
        const check_result r = check_run(reinterpret_cast<const std::uint8_t*>(image.data()), image.size(), t);
        ASSERT_LE(r.output.size(), out.size());
        EXPECT_EQ(out.substr(0, r.output.size()), r.output);
        const std::string rest = out.substr(r.output.size());
        char at[64];
        std::snprintf(at, sizeof at, " OF: 0x%04x\n", static_cast<unsigned>(r.at));
        switch (r.end) {
        case end_terminated: EXPECT_EQ(rest, "\nProgram terminated normally\n"); break;
        case end_breakpoint: EXPECT_EQ(rest, "tamrel: [breakpoint]@int3\n"); break;
        case end_illegal:
            EXPECT_EQ(rest.rfind("Tamrel(\x89\xBC)CPU", 0), 0u);
            EXPECT_NE(rest.find(at), std::string::npos) << rest;
            break;
        case end_limit: EXPECT_EQ(rest, ""); break;
        case end_input:  // filter: tamrel's read at the end of input leaves AL 00h, and 00h terminates
            EXPECT_EQ(rest, "\nProgram terminated normally\n");
            break;
        default: ADD_FAILURE() << "an example ends as " << end_name(r.end);
        }
        ++n;
    }
    EXPECT_GE(n, 6);
}

}  // namespace
