// The help table (src/asm/help.cpp) against the assembler: every
// instruction tamrel runs has its help, its opcodes and its NASM forms;
// every row's cells fit a Markdown table; every example assembles; the
// INT 21h rows are named by AH's value.
#include "asm/help.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "asm/asm.h"
#include "asm/words.h"

namespace {

int count(help_table t, std::string_view word) {
    int n = 0;
    for (std::size_t i = 0; i < help_count; ++i) n += help_rows[i].table == t && help_rows[i].word == word;
    return n;
}

bool runs(std::string_view w) {
    for (int i = 0; i < assembler::runs_count; ++i)
        if (assembler::keywords[i].name == w) return true;
    return false;
}

}  // namespace

TEST(help, every_instruction_run_has_its_rows) {
    for (int i = 0; i < assembler::runs_count; ++i) {
        const std::string_view w = assembler::keywords[i].name;
        EXPECT_EQ(count(help_word, w), 1) << w;
        EXPECT_GE(count(help_opcode, w), 1) << w;
        EXPECT_GE(count(help_nasm, w), 1) << w;
    }
    for (std::size_t i = 0; i < help_count; ++i) {
        if (help_rows[i].table == help_opcode) {
            EXPECT_TRUE(runs(help_rows[i].word)) << help_rows[i].word;
        }
    }
    for (std::string_view r : assembler::reg8_names) EXPECT_EQ(count(help_word, r), 1) << r;
    for (std::string_view r : assembler::reg16_names) EXPECT_EQ(count(help_word, r), 1) << r;
    for (std::string_view d : {"org", "db", "dw", "times", "equ"}) EXPECT_EQ(count(help_word, d), 1) << d;
}

TEST(help, cells_fit_a_table_and_the_dos_rows_are_named_by_ah) {
    for (std::size_t i = 0; i < help_count; ++i) {
        const help_row& r = help_rows[i];
        const int n = help_columns(r.table);
        for (int c = 0; c < 4; ++c) {
            const std::string_view cell = r.cells[static_cast<std::size_t>(c)];
            EXPECT_EQ(cell.find_first_of("|\t\n"), std::string_view::npos) << r.word << " " << cell;
            // The last column of the NASM table (its note) and the INT 21h
            // table's may be empty; no row has cells past its columns.
            if (c >= n) {
                EXPECT_TRUE(cell.empty()) << r.word;
            } else if (c < 2) {
                EXPECT_FALSE(cell.empty()) << r.word;
            }
        }
        if (r.table == help_dos && !r.word.empty()) {
            EXPECT_EQ(r.word, r.cells[0]);
            ASSERT_EQ(r.word.size(), 3u);
            EXPECT_EQ(r.word[2], 'h');
            EXPECT_NE(std::string_view("0123456789ABCDEF").find(r.word[1]), std::string_view::npos) << r.word;
        }
    }
}

// Each word's example, in a program with the labels it names, assembles
// with no diagnostic.
TEST(help, every_example_assembles) {
    for (std::size_t i = 0; i < help_count; ++i) {
        const help_row& r = help_rows[i];
        if (r.table != help_word) continue;
        std::string_view ex = r.cells[2];
        ASSERT_TRUE(ex.size() > 2 && ex.front() == '`' && ex.back() == '`') << r.word;
        ex = ex.substr(1, ex.size() - 2);
        std::string src = ex.substr(0, 3) == "org" ? "" : "org 100h\n";
        src += "again:\n";
        src += std::string(ex) + "\n";
        if (ex.find("msg:") == std::string_view::npos) src += "msg: db 0\n";
        const asm_out out = assemble(src);
        EXPECT_TRUE(out.diags.empty()) << r.word << ": " << src << (out.diags.empty() ? "" : out.diags[0].message);
    }
}
