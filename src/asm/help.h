// What the editor's help says of each word, and README's tables of what
// tamrel runs, from one table: help.cpp's. The generator
// (src/asm/mnemonics_js.cpp) writes it as the page's help module and the
// README tables from it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Where a row shows: a row of README's opcode table, its INT 21h table or
// its NASM table (the editor's hover shows these too), or the hover only.
enum help_table : char { help_opcode = 'o', help_dos = 'd', help_nasm = 'n', help_word = 'w' };

struct help_row {
    help_table table;
    // The word a hover shows the row for: a mnemonic, register or
    // directive, or AH's value for an INT 21h function ("09h"); "" for none.
    std::string_view word;
    // The cells, in Markdown: the opcode table's opcode, instruction,
    // effect and length; the INT 21h table's AH, function and effect; the
    // NASM table's NASM, bytes and note; a word's what, bytes and example.
    std::array<std::string_view, 4> cells;
};

extern const help_row help_rows[];
extern const std::size_t help_count;

// The cells a row of table t has: 4 for the opcode table, else 3.
int help_columns(help_table t);
