// The programs in examples/ (EXAMPLES_DIR) for the tests that run them:
// each .com file, the keys in its .in file and its output in its .out.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files.h"

// The whole of the example file name ("filter.com", "filter.in").
inline std::string example(const std::string& name) { return slurp(std::string(EXAMPLES_DIR) + "/" + name); }

// Every example's .com file, in name order.
inline std::vector<std::filesystem::path> example_coms() {
    std::vector<std::filesystem::path> coms;
    for (const auto& e : std::filesystem::directory_iterator(EXAMPLES_DIR))
        if (e.path().extension() == ".com") coms.push_back(e.path());
    std::sort(coms.begin(), coms.end());
    return coms;
}

// The file beside an example's .com with the extension ext (".in", ".out").
inline std::filesystem::path beside(std::filesystem::path com, const char* ext) { return com.replace_extension(ext); }

// The keys an example reads: its .in file; none where it has none.
inline std::optional<std::string> example_keys(const std::filesystem::path& com) {
    const std::filesystem::path in = beside(com, ".in");
    if (!std::filesystem::exists(in)) return std::nullopt;
    return slurp(in);
}

// The example that never ends by itself (its .out holds its first bytes).
inline bool endless(const std::filesystem::path& com) { return com.filename() == "wave.com"; }
