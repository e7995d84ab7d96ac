// Every program in examples/: run by the built binary, with keys from its
// .in file when it has one, stdout compared byte for byte with its .out.
// A program that writes for ever is read as `head -c` reads it: its .out
// holds the first bytes, and the run must end quietly once they came.
#include "examples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "expected.h"
#include "runner.h"

namespace fs = std::filesystem;

TEST(Examples, EachGivesItsExpectedOutput) {
    const std::vector<fs::path> coms = example_coms();
    ASSERT_GE(coms.size(), 8u) << "examples missing from " << EXAMPLES_DIR;
    for (const fs::path& com : coms) {
        SCOPED_TRACE(com.filename().string());
        const fs::path out = beside(com, ".out");
        ASSERT_TRUE(fs::exists(out)) << "no expected output";
        EXPECT_TRUE(fs::exists(beside(com, ".asm"))) << "no NASM source";
        const std::string want = slurp(out);
        const std::string image = slurp(com);
        run_opts o;
        if (const auto keys = example_keys(com))
            o.input = *keys;
        else
            o.stdin_null = true;
        if (endless(com)) {
            ASSERT_FALSE(want.empty());
            o.stop_after = want.size();
        }
        const result r = run({write_image(com.filename().string(), bytes(image.begin(), image.end()))}, o);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(endless(com) ? r.out.substr(0, want.size()) : r.out, want);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// filter.com copies its input up to a NUL byte or the end of the input.
// The key is run as a function number, so the codes of the four functions
// that read or write change the copy, as filter.asm says.
TEST(Examples, Filter_Input_CopiedUpToNulOrEnd) {
    const std::string image = example("filter.com");
    std::string plain;  // every code that is no function, and Tab
    for (int c = 1; c < 256; ++c)
        if (c != 0x01 && c != 0x02 && c != 0x05 && c != 0x08) plain += static_cast<char>(c);
    const struct {
        const char* name;
        std::string input, want;
    } rows[] = {
        {"empty input", "", normal},
        {"every plain code, then the end of input", plain, plain + normal},
        {"a NUL ends the copy", std::string("ab\0cd", 5), "ab" + normal},
        {"01h writes the next byte first",
         "a\x01"
         "bc",
         "ab\x01"
         "c" +
             normal},
        {"02h is written twice",
         "a\x02"
         "b",
         "a\x02\x02"
         "b" +
             normal},
        {"05h adds the write fault",
         "a\x05"
         "b",
         "aWrite fault error writing device PRN\n\x05"
         "b" +
             normal},
        {"08h swallows the next byte",
         "a\x08"
         "bc",
         "a\x08"
         "c" +
             normal},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        run_opts o;
        o.input = row.input;
        expect_run(run({write_image("filter.com", bytes(image.begin(), image.end()))}, o), row.want);
    }
}
