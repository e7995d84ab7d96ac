// The checker: one test of an exercise run on an image by the scan loop,
// with counted limits, its end told and its output and registers compared.
// Bytes in, verdict out: no files, no threads, no time; the machine state
// is global, so one run at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/asm.h"
#include "check/exercise.h"

struct check_result {
    int end = end_terminated;  // an end_kind
    int at = 0;                // the scan position where the run ended
    std::uint64_t instructions = 0;
    std::uint64_t bytes = 0;  // the program's own bytes written
    std::string output;       // those bytes, up to the test's output limit
    std::array<std::uint16_t, 8> regs{};
    bool output_ok = true, end_ok = true, regs_ok = true;
    bool pass = false;
    std::size_t diff = 0;          // the first byte that differs, when !output_ok
    std::vector<asm_diag> errors;  // end_asm: the assembler's diagnostics
};

// The value of register code (ex_reg's codes) at the end of a run.
unsigned check_reg(const check_result& r, int code);

// Runs test t on the image: loads it into the machine, runs from offset 0
// and compares. An image over 65,535 bytes is end_notcom, nothing run.
check_result check_run(const std::uint8_t* image, std::size_t size, const ex_test& t);

// Every test of ex on the image, in order; an image over 65,535 bytes is
// one result, end_notcom, for the whole file.
std::vector<check_result> check_image(const std::uint8_t* image, std::size_t size, const exercise& ex);
// Every test of ex on a source, assembled first: a source with errors is
// one result, end_asm with its diagnostics, and nothing is run.
std::vector<check_result> check_source(std::string_view text, const exercise& ex);

// A result in words. check_json gives the fields of one JSON object
// without its braces: "test", "pass", "end", "at", "first_difference",
// "instructions", "bytes" (and "regs", "errors" where they apply); t is
// nullptr for a result of the whole file (end_asm, end_notcom). check_text
// gives one line without its newline.
std::string check_json(const ex_test* t, const check_result& r);
std::string check_text(const ex_test* t, const check_result& r);
