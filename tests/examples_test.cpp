// Every program in examples/: run by the built binary, with keys from its
// .in file when it has one, stdout compared byte for byte with its .out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner.h"

namespace fs = std::filesystem;

static std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(Examples, EachGivesItsExpectedOutput) {
    std::vector<fs::path> coms;
    for (const auto& e : fs::directory_iterator(EXAMPLES_DIR))
        if (e.path().extension() == ".com") coms.push_back(e.path());
    std::sort(coms.begin(), coms.end());
    ASSERT_GE(coms.size(), 6u) << "examples missing from " << EXAMPLES_DIR;
    for (const fs::path& com : coms) {
        SCOPED_TRACE(com.filename().string());
        fs::path in = com, out = com, txt = com;
        in.replace_extension(".in");
        out.replace_extension(".out");
        txt.replace_extension(".txt");
        ASSERT_TRUE(fs::exists(out)) << "no expected output";
        EXPECT_TRUE(fs::exists(txt)) << "no listing";
        const std::string image = slurp(com);
        run_opts o;
        if (fs::exists(in))
            o.input = slurp(in);
        else
            o.stdin_null = true;
        const result r = run({write_image(com.filename().string(), bytes(image.begin(), image.end()))}, o);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.out, slurp(out));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}
