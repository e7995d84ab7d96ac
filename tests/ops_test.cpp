// The walks that follow the opcode table held to it, opcode by opcode:
// parse's step, registers and guard epoch, the disassembler's length and
// mnemonic, the translating engine's block walk, and the assembler's
// encoding of each row's text.
#include "machine/ops.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/asm.h"
#include "engine/xlat/xlat.h"
#include "harness.h"
#include "text/disasm.h"

namespace {

// The byte after the opcode, for every row: a ModRM byte of each class
// (memory, direct address, register form), an immediate, an interrupt
// vector that does nothing or calls DOS, a jump both ways.
constexpr int nexts[] = {0x00, 0x0E, 0x21, 0x5A, 0xCA};

// Register values whose words all differ, so each write shows.
constexpr std::array<std::uint16_t, 8> start = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888};

// The words that differ between two register files, one bit each.
unsigned changed(const std::array<std::uint16_t, 8>& a, const std::array<std::uint16_t, 8>& b) {
    unsigned w = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (a[i] != b[i]) w |= 1u << i;
    return w;
}

// The step the table gives: the length, and a jump's displacement.
int table_step(int op, int x) {
    const op_row& r = opcodes[static_cast<unsigned>(op)];
    return r.len + (r.form == form_rel8 ? static_cast<std::int8_t>(x) : 0);
}

}  // namespace

// parse, the opcode table's switch: its step, the registers it writes and
// whether it starts a new epoch of the loop guard, on an image of zeros
// after the opcode and its next byte. AH is 11h, a DOS function that does
// nothing.
TEST_F(machine, Parse_EveryOpcode_StepsAsTheTable) {
    for (int op = 0; op < 256; ++op) {
        const op_row& r = opcodes[static_cast<unsigned>(op)];
        for (const int x : nexts) {
            SCOPED_TRACE(testing::Message() << std::hex << "opcode " << op << " then " << x);
            x86_reset();
            put(0, {op, x});
            reg = start;
            const std::uint32_t was = epoch;
            if (r.event == event_end) {
                EXPECT_THROW(parse(0), quitted);
                continue;
            }
            EXPECT_EQ(parse(0), table_step(op, x));
            EXPECT_EQ(changed(start, reg), op_writes(op, x));
            EXPECT_EQ(epoch != was, restarts_guard(0));
            EXPECT_EQ(calls_dos(0), op == 0xCD && x == 0x21);
        }
    }
}

// The disassembler reads the table's rows: its length, whether it knows the
// opcode, and the mnemonic its text begins with; in filebuf or in an image
// given, alike.
TEST_F(machine, Disasm_EveryOpcode_AgreesWithTheTable) {
    for (int op = 0; op < 256; ++op) {
        const op_row& r = opcodes[static_cast<unsigned>(op)];
        for (const int x : nexts) {
            SCOPED_TRACE(testing::Message() << std::hex << "opcode " << op << " then " << x);
            const std::vector<std::uint8_t> image = {static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(x)};
            x86_reset();
            put(0, {op, x});
            const insn in = disasm(0);
            EXPECT_EQ(in.known, r.len != 0);
            EXPECT_EQ(in.len, r.len ? r.len : 1);
            const std::string_view text(in.text, static_cast<std::size_t>(in.n));
            const std::string_view name = r.name ? r.name : "db";
            EXPECT_EQ(text.substr(0, text.find(' ')), name);
            const insn given = disasm(image, 0);
            EXPECT_EQ(std::string_view(given.text, static_cast<std::size_t>(given.n)), text);
            EXPECT_EQ(given.len, in.len);
            EXPECT_EQ(given.more, in.more);
        }
    }
}

// make, the translating engine's own walk: a block from offset 0 ends at
// an event before it runs (the lines, INT 3, an INT whose vector acts),
// else the walk steps as the table says to the next instruction, an
// unsupported 00 here, having written what the table says.
TEST_F(machine, Make_EveryOpcode_WalksAsTheTable) {
    // The vectors that act (x86.cpp's interrupt): 3 and 20h end the run, 21h calls DOS.
    const auto acts = [](int x) { return x == 0x03 || x == 0x20 || x == 0x21; };
    xlat::image_size = 0x1000;
    for (int op = 0; op < 256; ++op) {
        const op_row& r = opcodes[static_cast<unsigned>(op)];
        for (const int x : {0x00, 0x03, 0x0E, 0x20, 0x21, 0x5A, 0xCA}) {
            SCOPED_TRACE(testing::Message() << std::hex << "opcode " << op << " then " << x);
            x86_reset();
            put(0, {op, x});
            ++xlat::gen;  // every block made before is stale
            const xlat::block* b = xlat::get(0);
            ASSERT_NE(b, nullptr);
            const bool event = r.event == event_line || r.event == event_end || (r.event == event_int && acts(x));
            if (r.len == 0) {
                EXPECT_EQ(b->kind, xlat::ev_bad);
                EXPECT_EQ(b->at, 0);
            } else if (event) {
                EXPECT_EQ(b->kind, xlat::ev_exec);
                EXPECT_EQ(b->at, 0);
            } else {
                EXPECT_EQ(b->kind, xlat::ev_bad);
                EXPECT_EQ(b->at, table_step(op, x));
            }
            unsigned words = 0;  // the words whose bytes the map changes
            for (unsigned i = 0; i < 16; ++i)
                if (b->map[i] != i) words |= 1u << i / 2;
            EXPECT_EQ(words, event || r.len == 0 ? 0 : op_writes(op, x));
        }
    }
}

// The assembler writes each row's text, as the disassembler gives it for a
// few operands, back as the same bytes: the row's opcode, with the row's
// length (and a displacement tamrel does not take). A ModRM row gets a
// direct address, and a register form, [bx+si] and [bx+0x5] where its
// register forms act (NASM writes 8B's other forms as 89 or A1).
TEST(Ops, Assemble_EveryRow_EncodesAsTheTable) {
    int rows = 0;
    for (int op = 0; op < 256; ++op) {
        const op_row& r = opcodes[static_cast<unsigned>(op)];
        const auto b = static_cast<std::uint8_t>(op);
        std::vector<std::vector<std::uint8_t>> choices;
        switch (r.form) {
        case form_none: continue;
        case form_bare:
        case form_acc_lo: choices = {{b}}; break;
        case form_lo_imm:
            if (r.wide)
                choices = {{b, 0x00, 0x00}, {b, 0x7F, 0x12}, {b, 0xFF, 0xFF}};
            else
                choices = {{b, 0x00}, {b, 0x7F}, {b, 0xFF}};
            break;
        case form_acc_moffs: choices = {{b, 0x34, 0x12}, {b, 0x00, 0x80}}; break;
        case form_rm_reg:
        case form_reg_rm:
            choices = {{b, 0x0E, 0x34, 0x12}};
            if (r.sets == sets_rm || r.sets == sets_rm_reg) {
                choices.push_back({b, 0xCB});
                choices.push_back({b, 0x00});
                choices.push_back({b, 0x4F, 0x05});
            }
            break;
        case form_imm8: choices = {{b, 0x21}, {b, 0x03}, {b, 0x20}, {b, 0xFF}}; break;
        case form_rel8: choices = {{b, 0x00}, {b, 0x7F}, {b, 0x80}, {b, 0xFE}}; break;
        }
        ++rows;
        for (const std::vector<std::uint8_t>& bytes : choices) {
            const insn in = disasm(bytes, 0);
            const std::string text(in.text, static_cast<std::size_t>(in.n));
            SCOPED_TRACE(text);
            EXPECT_EQ(bytes.size(), static_cast<std::size_t>(r.len + in.more));
            const asm_out out = assemble("        org 100h\n        " + text + "\n");
            ASSERT_TRUE(out.ok()) << (out.diags.empty() ? "" : out.diags[0].message);
            EXPECT_EQ(out.bytes, bytes);
        }
    }
    EXPECT_EQ(rows, 24);  // the supported opcodes
}
