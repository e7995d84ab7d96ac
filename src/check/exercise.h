// An exercise (*.exercise.json, doc/exercises.md): a title, a teaching
// text, a starter source and tests, each a run with its input and what the
// run must give.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/end.h"

// Limits of one run, counted, never timed.
struct ex_limit {
    std::uint64_t instructions = 10'000'000;
    std::uint64_t output = 1 << 20;
};
constexpr std::uint64_t ex_max_instructions = 10'000'000'000;
constexpr std::uint64_t ex_max_output = 64u << 20;

// A register the test wants at the end: its code (AX..DI as in x86.h, or a
// byte register AL..BH plus 8) and value.
struct ex_reg {
    int code;
    unsigned value;
};

struct ex_test {
    std::string name;
    std::string input;         // the keys, one byte each
    bool has_output = false;   // else any output passes
    std::string output;        // the program's own bytes, without tamrel's end line
    int end = end_terminated;  // an end_kind
    std::vector<ex_reg> regs;
    ex_limit limit;
};

struct exercise {
    std::string title, text, starter;
    std::vector<ex_test> tests;
};

// Reads an exercise file. On error gives false and a message that names
// the field ("tests[1].limit.output: ...") or the place of a JSON error.
bool ex_read(std::string_view text, exercise& ex, std::string& error);

// The register names of the format, "ax".."di" then "al".."bh", by code.
const char* ex_reg_name(int code);
