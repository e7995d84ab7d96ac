// Unit tests of the disassembler: a table of encodings (each opcode row,
// every ModRM class, jumps both ways, the buffer's end), the lengths against
// parse for all 256 opcodes, and NASM assembling each text back to its bytes.
#include "text/disasm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "harness.h"

namespace {

struct row {
    const char* name;
    int pos;                 // image offset of the instruction
    std::vector<int> bytes;  // the bytes there (then zeros)
    const char* text;
    int len, more;
    int cpu;    // the 8086's length of it
    bool same;  // NASM assembles text to these very bytes (else another encoding)
};

const std::vector<row> rows = {
    {"90 nop", 0, {0x90}, "nop", 1, 0, 1, true},
    {"91 xchg ax,cx", 0, {0x91}, "xchg ax,cx", 1, 0, 1, true},
    {"92 xchg ax,dx", 0, {0x92}, "xchg ax,dx", 1, 0, 1, true},
    {"93 xchg ax,bx", 0, {0x93}, "xchg ax,bx", 1, 0, 1, true},
    {"b0 mov al", 0, {0xB0, 0x00}, "mov al,0x0", 2, 0, 2, true},
    {"b1 mov cl", 0, {0xB1, 0x7F}, "mov cl,0x7f", 2, 0, 2, true},
    {"b2 mov dl", 0, {0xB2, 0x41}, "mov dl,0x41", 2, 0, 2, true},
    {"b3 mov bl", 0, {0xB3, 0x80}, "mov bl,0x80", 2, 0, 2, true},
    {"b4 mov ah", 0, {0xB4, 0x09}, "mov ah,0x9", 2, 0, 2, true},
    {"b5 mov ch", 0, {0xB5, 0xFF}, "mov ch,0xff", 2, 0, 2, true},
    {"b6 mov dh", 0, {0xB6, 0x10}, "mov dh,0x10", 2, 0, 2, true},
    {"b7 mov bh", 0, {0xB7, 0x01}, "mov bh,0x1", 2, 0, 2, true},
    {"b8 mov ax", 0, {0xB8, 0x34, 0x12}, "mov ax,0x1234", 3, 0, 3, true},
    {"b9 mov cx", 0, {0xB9, 0xFF, 0xFF}, "mov cx,0xffff", 3, 0, 3, true},
    {"ba mov dx", 0, {0xBA, 0x09, 0x01}, "mov dx,0x109", 3, 0, 3, true},
    {"bb mov bx", 0, {0xBB, 0x00, 0x00}, "mov bx,0x0", 3, 0, 3, true},
    {"a1 mov ax,[addr]", 0, {0xA1, 0x00, 0x80}, "mov ax,[0x8000]", 3, 0, 3, true},
    {"cc int3", 0, {0xCC}, "int3", 1, 0, 1, true},
    {"cd 21", 0, {0xCD, 0x21}, "int 0x21", 2, 0, 2, true},
    {"cd 03", 0, {0xCD, 0x03}, "int 0x3", 2, 0, 2, true},
    {"cd ff", 0, {0xCD, 0xFF}, "int 0xff", 2, 0, 2, true},
    // Register forms: mov r/m first, xchg the reg field first, as NASM encodes them.
    {"89 d8 mov ax,bx", 0, {0x89, 0xD8}, "mov ax,bx", 2, 0, 2, true},
    {"89 c1 mov cx,ax", 0, {0x89, 0xC1}, "mov cx,ax", 2, 0, 2, true},
    {"89 ff mov di,di", 0, {0x89, 0xFF}, "mov di,di", 2, 0, 2, true},
    {"88 c4 mov ah,al", 0, {0x88, 0xC4}, "mov ah,al", 2, 0, 2, true},
    {"88 fe mov dh,bh", 0, {0x88, 0xFE}, "mov dh,bh", 2, 0, 2, true},
    {"87 d3 xchg dx,bx", 0, {0x87, 0xD3}, "xchg dx,bx", 2, 0, 2, true},
    {"87 c1 xchg ax,cx", 0, {0x87, 0xC1}, "xchg ax,cx", 2, 0, 2, false},  // NASM: 91
    // Memory forms, mod 00: no displacement, except rm 110, a direct address.
    {"89 00 [bx+si]", 0, {0x89, 0x00}, "mov [bx+si],ax", 2, 0, 2, true},
    {"89 39 [bx+di]", 0, {0x89, 0x39}, "mov [bx+di],di", 2, 0, 2, true},
    {"88 02 [bp+si]", 0, {0x88, 0x02}, "mov [bp+si],al", 2, 0, 2, true},
    {"88 23 [bp+di]", 0, {0x88, 0x23}, "mov [bp+di],ah", 2, 0, 2, true},
    {"87 0c [si]", 0, {0x87, 0x0C}, "xchg cx,[si]", 2, 0, 2, true},
    {"87 15 [di]", 0, {0x87, 0x15}, "xchg dx,[di]", 2, 0, 2, true},
    {"89 07 [bx]", 0, {0x89, 0x07}, "mov [bx],ax", 2, 0, 2, true},
    {"89 06 direct", 0, {0x89, 0x06, 0x34, 0x12}, "mov [0x1234],ax", 2, 2, 4, false},  // NASM: A3
    {"88 3e direct", 0, {0x88, 0x3E, 0x00, 0x01}, "mov [0x100],bh", 2, 2, 4, true},
    // mod 01: a signed byte of displacement.
    {"89 40 +12", 0, {0x89, 0x40, 0x12}, "mov [bx+si+0x12],ax", 2, 1, 3, true},
    {"89 46 [bp+0]", 0, {0x89, 0x46, 0x00}, "mov [bp+0x0],ax", 2, 1, 3, true},
    {"89 40 +0", 0, {0x89, 0x40, 0x00}, "mov [byte bx+si+0x0],ax", 2, 1, 3, true},
    {"88 47 -12", 0, {0x88, 0x47, 0xEE}, "mov [bx-0x12],al", 2, 1, 3, true},
    {"87 44 -80", 0, {0x87, 0x44, 0x80}, "xchg ax,[si-0x80]", 2, 1, 3, true},
    // mod 10: a word of displacement.
    {"89 80 +1234", 0, {0x89, 0x80, 0x34, 0x12}, "mov [bx+si+0x1234],ax", 2, 2, 4, true},
    {"89 87 +12 word", 0, {0x89, 0x87, 0x12, 0x00}, "mov [word bx+0x12],ax", 2, 2, 4, true},
    {"88 b6 +ffee word", 0, {0x88, 0xB6, 0xEE, 0xFF}, "mov [word bp+0xffee],dh", 2, 2, 4, true},
    {"87 bd +8000", 0, {0x87, 0xBD, 0x00, 0x80}, "xchg di,[di+0x8000]", 2, 2, 4, true},
    // 8B: tamrel takes 4 bytes whatever the ModRM says.
    {"8b 0e direct", 0, {0x8B, 0x0E, 0x78, 0x56}, "mov cx,[0x5678]", 4, 0, 4, true},
    {"8b 3e direct", 0, {0x8B, 0x3E, 0xFF, 0xFF}, "mov di,[0xffff]", 4, 0, 4, true},
    {"8b 06 direct", 0, {0x8B, 0x06, 0x34, 0x12}, "mov ax,[0x1234]", 4, 0, 4, false},  // NASM: A1
    {"8b 00 mod 00", 0, {0x8B, 0x00, 0x34, 0x12}, "mov ax,[bx+si]", 4, 0, 2, true},
    {"8b 5c mod 01", 0, {0x8B, 0x5C, 0xFE, 0x12}, "mov bx,[si-0x2]", 4, 0, 3, true},
    {"8b 96 mod 10", 0, {0x8B, 0x96, 0x34, 0x12}, "mov dx,[bp+0x1234]", 4, 0, 4, true},
    {"8b c1 mod 11", 0, {0x8B, 0xC1, 0x34, 0x12}, "mov ax,cx", 4, 0, 2, false},  // NASM: 89 C8
    // Jumps: targets are program addresses.
    {"eb 03 forward", 0, {0xEB, 0x03}, "jmp short 0x105", 2, 0, 2, true},
    {"eb 00 next", 0x10, {0xEB, 0x00}, "jmp short 0x112", 2, 0, 2, true},
    {"eb 7f farthest", 0, {0xEB, 0x7F}, "jmp short 0x181", 2, 0, 2, true},
    {"eb fe itself", 0x20, {0xEB, 0xFE}, "jmp short 0x120", 2, 0, 2, true},
    {"eb f0 back", 0x0E, {0xEB, 0xF0}, "jmp short 0x100", 2, 0, 2, true},
    {"eb 80 farthest back", 0x100, {0xEB, 0x80}, "jmp short 0x182", 2, 0, 2, true},
    // Unsupported: the opcode byte alone, as data.
    {"0f unsupported", 0, {0x0F, 0x01}, "db 0xf", 1, 0, 1, true},
    {"bc unsupported", 0, {0xBC, 0x34, 0x12}, "db 0xbc", 1, 0, 1, true},
    {"00 unsupported", 0, {0x00}, "db 0x0", 1, 0, 1, true},
    // The buffer's end cuts an instruction short: the missing bytes read 0.
    {"b8 at the end", 0xFFFE, {0xB8, 0x34}, "mov ax,0x34", 3, 0, 3, false},
    {"8b at the end", 0xFFFD, {0x8B, 0x16, 0x41}, "mov dx,[0x41]", 4, 0, 4, false},
    {"89 disp cut", 0xFFFE, {0x89, 0x80}, "mov [word bx+si+0x0],ax", 2, 2, 4, false},
    {"eb at the end", 0xFFFF, {0xEB}, "jmp short 0x10101", 2, 0, 2, false},
};

TEST_F(machine, Disasm_Table_TextAndLengths) {
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        filebuf.fill(0);
        int at = r.pos;
        for (int b : r.bytes) filebuf[static_cast<unsigned>(at++)] = static_cast<std::uint8_t>(b);
        const insn in = disasm(r.pos);
        EXPECT_STREQ(in.text, r.text);
        EXPECT_EQ(in.len, r.len);
        EXPECT_EQ(in.more, r.more);
        EXPECT_EQ(in.known, std::string(r.text).rfind("db ", 0) != 0);
    }
}

TEST_F(machine, Disasm_OutsideBuffer_ReadsZero) {
    filebuf.fill(0xAA);
    EXPECT_STREQ(disasm(-126).text, "db 0x0");
    EXPECT_STREQ(disasm(0x10000).text, "db 0x0");
    EXPECT_EQ(disasm(0x10000).len, 1);
}

// For every opcode: supported exactly when parse runs it, and tamrel's
// length is parse's step (with zero operands, so EB 00 steps 2 too).
TEST_F(machine, Disasm_EveryOpcode_LengthIsParseStep) {
    for (int op = 0; op < 256; ++op) {
        if (op == 0xCC) continue;  // the breakpoint ends the run
        SCOPED_TRACE(op);
        x86_reset();
        filebuf[0] = static_cast<std::uint8_t>(op);
        const insn in = disasm(0);
        const int step = parse(0);
        EXPECT_EQ(in.known, step != 0);
        if (step != 0) {
            EXPECT_EQ(in.len, step);
        }
    }
    x86_reset();
    filebuf[0] = 0xCC;
    EXPECT_TRUE(disasm(0).known);
    EXPECT_EQ(disasm(0).len, 1);
}

// Every opcode with every second byte and displacements at their extremes,
// at the buffer's start and end: the text's length is n, and it fits the
// 27 columns of a line, so the columns have one width for every line.
TEST_F(machine, Disasm_EveryEncoding_FitsItsColumn) {
    const int disps[][2] = {{0x00, 0x00}, {0x7F, 0x00}, {0x80, 0xFF}, {0xFF, 0xFF}, {0x34, 0x12}, {0x80, 0x00}};
    std::size_t longest = 0;
    for (const int pos : {0, 0xFFFC}) {
        for (int op = 0; op < 256; ++op) {
            for (int m = 0; m < 256; ++m) {
                for (const auto& d : disps) {
                    filebuf[static_cast<unsigned>(pos)] = static_cast<std::uint8_t>(op);
                    filebuf[static_cast<unsigned>(pos + 1)] = static_cast<std::uint8_t>(m);
                    filebuf[static_cast<unsigned>(pos + 2)] = static_cast<std::uint8_t>(d[0]);
                    filebuf[static_cast<unsigned>(pos + 3)] = static_cast<std::uint8_t>(d[1]);
                    const insn in = disasm(pos);
                    const std::size_t n = std::strlen(in.text);
                    ASSERT_EQ(static_cast<std::size_t>(in.n), n) << in.text;
                    ASSERT_LE(n, 27u) << in.text;
                    if (n > longest) longest = n;
                    char out[insn_cols];
                    ASSERT_EQ(insn_columns(out, pos, &in), pos ? 53 : 52) << in.text;
                }
            }
        }
    }
    EXPECT_EQ(longest, 27u);  // xchg di,[word bp+di+0xff80]
}

// The columns of a line: positions of four hex digits at least (a minus
// sign in front of the image, five digits past 0FFFFh), the bytes with an
// 8086's displacement in parentheses, the text, each padded to its width.
TEST_F(machine, Columns_PaddedToTheirWidths) {
    struct col {
        const char* name;
        int pos;
        std::vector<int> bytes;
        bool none;  // no instruction: the positions alone
        const char* want;
    };
    const col cols[] = {
        {"mov", 0, {0xB4, 0x09}, false, "0000 0100  b4 09         mov ah,0x9                 "},
        {"four bytes", 0x1233, {0x8B, 0x96, 0x34, 0x12}, false, "1233 1333  8b 96 34 12   mov dx,[bp+0x1234]         "},
        {"displacement", 0x41, {0x89, 0x40, 0x12}, false, "0041 0141  89 40 (12)    mov [bx+si+0x12],ax        "},
        {"cut by the buffer", 0xFFFE, {0x89, 0x80}, false, "fffe 100fe  89 80 (00 00) mov [word bx+si+0x0],ax    "},
        {"in front of the image", -0x7E, {}, false, "-007e 0082  00            db 0x0                     "},
        {"past the buffer", 0x10071, {}, true, "10071 10171                                           "},
    };
    for (const col& c : cols) {
        SCOPED_TRACE(c.name);
        filebuf.fill(0);
        int at = c.pos;
        for (int b : c.bytes) filebuf[static_cast<unsigned>(at++)] = static_cast<std::uint8_t>(b);
        const insn in = disasm(c.pos);
        char out[insn_cols];
        const int n = insn_columns(out, c.pos, c.none ? nullptr : &in);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.want);
    }
}

// NASM assembles each text, placed at its program address, to the 8086's
// bytes of the row (where it picks the same encoding).
TEST(DisasmNasm, EachText_AssemblesToItsBytes) {
    if (std::system("nasm -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "nasm is not installed";
    const std::string dir = new_dir("nasm");
    ASSERT_FALSE(dir.empty());
    const std::string src = dir + "/t.asm", bin = dir + "/t.bin";
    for (const row& r : rows) {
        if (!r.same) continue;
        SCOPED_TRACE(r.name);
        write_file(src, "cpu 8086\nbits 16\norg 0x100\ntimes " + std::to_string(r.pos) + " db 0\n" + r.text + "\n");
        ASSERT_EQ(std::system(("nasm -f bin -o " + bin + " " + src).c_str()), 0);
        const std::string b = slurp(bin);
        ASSERT_GE(b.size(), static_cast<std::size_t>(r.pos));
        std::vector<int> got;
        for (std::size_t i = static_cast<std::size_t>(r.pos); i < b.size(); ++i)
            got.push_back(static_cast<std::uint8_t>(b[i]));
        std::vector<int> want(r.bytes.begin(), r.bytes.begin() + r.cpu);
        EXPECT_EQ(got, want);
    }
    std::remove(src.c_str());
    std::remove(bin.c_str());
    rmdir(dir.c_str());
}

}  // namespace
