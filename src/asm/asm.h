// The assembler: NASM's syntax for the instructions tamrel runs, giving the
// same bytes as `nasm -f bin` for every source it accepts, and a diagnostic
// with the way out for every form tamrel does not run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A quick fix: replace the source from line:col up to end_line:end_col
// (1-based lines, 1-based byte columns, the end excluded; an insertion has
// the end at the start) with text, which may hold newlines. name is the
// action's short label ("write 21h").
struct asm_fix {
    int line, col, end_line, end_col;
    std::string name, text;
};

struct asm_diag {
    int line;    // 1-based
    int col;     // 1-based
    bool error;  // else a warning
    std::string message;
    std::vector<asm_fix> fixes;  // ways to mend it, each giving a source without it
};

struct asm_out {
    std::vector<std::uint8_t> bytes;  // the COM image (from org), at most 65,535 bytes
    std::vector<std::uint32_t> map;   // map[i]: 1-based source line of bytes[i], 0 for none
    std::vector<asm_diag> diags;      // in source order
    bool ok() const;                  // no error among diags
};

// The longest source read: far more than any source of 65,535 bytes needs.
constexpr std::size_t asm_source_max = std::size_t{64} << 20;

// Assembles a whole source.
asm_out assemble(std::string_view text);

// An image as a complete source (org 100h, its instructions as the debugger
// lists them, db lines where bytes are no instruction) that assembles back
// to the same bytes.
std::string asm_source(const std::uint8_t* image, std::size_t size);
