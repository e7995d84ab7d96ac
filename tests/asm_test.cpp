// Unit tests of the assembler: a table of sources and NASM's bytes for them,
// a table of diagnostics with their line and column, the examples against
// their .com files, the source map, and the round trip of random images
// through asm_source.
#include "asm/asm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "machine/machine.h"
#include "text/listing.h"

namespace {

// Two lowercase digits for each byte and nothing between them, so a mismatch prints as readable
// text and not as a list of numbers. An empty vector gives an empty string, which is also what a
// failed assembly gives.
std::string hex(const std::vector<std::uint8_t>& b) {
    std::string h;
    // Room for two digits and the terminating NUL that snprintf writes; a byte never needs a third
    // digit.
    char x[3];
    for (std::uint8_t c : b) {
        std::snprintf(x, sizeof x, "%02x", c);
        h += x;
    }
    return h;
}

std::string all(const asm_out& o) {
    std::string t;
    for (const asm_diag& d : o.diags)
        t += std::to_string(d.line) + ":" + std::to_string(d.col) + (d.error ? " error: " : " warning: ") + d.message +
             "\n";
    return t;
}

// One source that must assemble without errors. Its code starts at address 100h because the test
// puts the org line in front, so labels and $ in the expected bytes count from there: "dw $" as
// the first statement gives 00 01.
struct syntax_row {
    const char* src;  // after "org 100h\n"
    // Lowercase hex, low byte of a word first; spaces are allowed anywhere and dropped before the
    // comparison. Some rows fix a size that depends on itself: in "a: mov [bx+b-a+123],ax" the
    // byte form is 3 bytes long, so the displacement is 3+123 = 126, or 7e, and fits. With 124 the
    // word form is needed: 4 bytes, 4+124 = 128, or 80 00.
    const char* bytes;
};

// Each source's bytes are those nasm -f bin gives for it.
const syntax_row syntax[] = {
    {"nop", "90"},
    {"xchg ax,cx\nxchg dx,ax\nxchg ax,bx", "919293"},
    {"xchg ax,ax", "90"},
    {"xchg bx,cx", "87d9"},
    {"xchg cx,bx", "87cb"},
    {"xchg si,di", "87f7"},
    {"xchg ax,[bx]\nxchg [bx],ax", "87078707"},
    {"xchg bx,[bp+di+300]", "879b2c01"},
    {"xchg [5],ax", "87060500"},
    {"mov al,12h\nmov bh,-1\nmov ah,'A'", "b012b7ffb441"},
    {"mov ax,1234h\nmov cx,-32768\nmov dx,65535\nmov bx,'AB'", "b83412b90080baffffbb4142"},
    {"mov ax,[1234h]", "a13412"},
    {"mov cx,[5]\nmov sp,[0ffffh]\nmov di,[-1]", "8b0e05008b26ffff8b3effff"},
    {"mov bx,ax\nmov ax,bx\nmov sp,di", "89c389d889fc"},
    {"mov dl,al\nmov ah,al\nmov al,bh", "88c288c488f8"},
    {"mov [bx],ax\nmov [bx],al", "89078807"},
    {"mov [bx+si],ax\nmov [si+bx],cx\nmov [bp+di],dx\nmov [di],bx", "890089088913891d"},
    {"mov [bp],ax\nmov [bx+0],ax\nmov [byte bx],ax\nmov [word bx+5],ax", "8946008907894700898705 00"},
    {"mov [bx+0xff80],ax\nmov [bx+si-1],al\nmov [bx-8+16],ax", "8947808840ff894708"},
    {"mov [0x12],cx\nmov [0x12],ah", "890e12008826 1200"},
    {"mov word [bx],ax\nmov ax, word 5\nmov ah, byte 5", "8907b80500b405"},
    {"int 21h\nint 3\nint3\nint 0", "cd21cd03cccd00"},
    {"jmp short $\njmp $\nx: jmp x\njmp short y\ny:", "ebfeebfeebfeeb00"},
    {"jmp short 0x105\nx equ 0x100\njmp short x", "eb03ebfc"},
    {"times 2 jmp short $", "ebfeebfc"},
    {"db 1,2,0ffh,-1,'a',\"bc\",''", "0102ffff616263"},
    {"dw 1,-1,'A','AB','abc'", "0100ffff41004142616263 00"},
    {"db 'b'-'a'+5\ndw 'ab'", "066162"},
    {"db 'a;b' ; the ; is in the string", "613b62"},
    {"dw 0b1h,0d12h,$0ff,0x_ff,1_000,17q,0o17,0q17,11y,0y11,101b,0b101,99d,0d99,0FFH,0XFF,0h",
     "b100120dff00ff00e8030f000f000f0003000300050005006300630 0ff00ff000000"},
    {"dw 5 % 3, -5 %% 3, -1 % 3, 7 / 2, -7 // 2, 1 << 65, -1 >> 60, 3 ^ 5, 6 & 3, 6 | 1, ~0, -(-5), (1+2)*3, 1+2*3, "
     "1|2^3&4<<1",
     "0200feff00000300fdff02000f000600020007 00ffff0500090007 000300"},
    {"x equ 5\ndw x, x*2", "05000a00"},
    {"dw x\nx equ y+1\ny equ 5", "0600"},
    {"dw $, $$, $-$$\nlbl: dw lbl, lbl-$$", "000100010000 06010600"},
    {"a:\n.x: dw .x\nb:\n.x: dw .x, a.x, b.x", "0001 0201 0001 0201"},
    {"foo db 7\nbar: db 8\nbaz:\ndw foo, bar, baz", "0708000101010201"},
    {"times 3 db 1\ntimes 2 dw $\ntimes 0 nop", "010101030103 01"},
    {"times 4-($-$$) db 0", "00000000"},
    {"mov [bx+si+x],ax\nx:", "89800401"},
    {"mov [bx+si+f],ax\nf equ 4", "894004"},
    {"a: mov [bx+b-a+124],ax\nb:", "89878000"},
    {"a: mov [bx+b-a+123],ax\nb:", "89477e"},
    // an equ that the first pass cannot work out is 0 after it in that pass
    {"n equ b-a\na: mov [bx+si+n+124], ax\nb:", "89407f"},
    {"n equ b-a\nm equ n\na: mov [bx+si+m+124], ax\nb:", "89407f"},
    {"n0 equ g1-l2-1\nmov [bx+si+n0], ch\nl2: nop\ng1:\nmov [word bx+si+n1], ch\nl3: nop\nn1 equ g2-l3-1\ng2:",
     "88289088a8000090"},
    {"NOP\nMoV AX, Bx\nXCHG CX, BX\nINT 21H\nJMP SHORT $", "9089d887cbcd21ebfe"},
    {"cpu 8086\nbits 16\nsection .text\nsegment .text\nuse16\n[bits 16]\n[cpu 8086]\n[section .text]\nnop", "90"},
    {"\t  mov\tah ,  9\t; comment\n\n   ; only a comment\r\nint 21h\r", "b409cd21"},
    // 0t and t for decimal; names with ? first, or $ before them (then any word is a name)
    {"db 0t99, 99t, 0T1_0, 0t_1", "63630a01"},
    {"?x: dw ?x\n$ax: dw $ax\n$eax: dw $abc\nabc:", "0001 0201 0601"},
    // a character after a sign, where NASM reads it as one
    {"db -('4')\ndb 5-'4'\ndb 1+-'4'\ndb --'4'\nmov al, -'4'\ndw 1*-'45'", "ccd1cd34b0cc ccca"},
    // divisions whose divisor is known where they stand
    {"s: nop\ne:\nK equ (e-s)\ndb 10 // K, 7 % (e - s), 10 / (1 + e - s)", "900a0005"},
    // and divisors with symbols further on that no pass of NASM's reads as 0
    {"db 10 / (e - s + 1), 10 / (e - e + 1), 10 / ((e - s) | 1), 10 / K, 10 / Q\nK equ 5\nQ equ e - s + 5\n"
     "s: nop\ne:",
     "050a0a0201 90"},
};

// Drops only the space character, so rows may group their digits freely. The output of hex has no
// spaces and needs no such treatment.
std::string squash(std::string s) {
    std::string t;
    for (char c : s)
        if (c != ' ') t += c;
    return t;
}

// A row may draw warnings and still pass, since ok() turns false only on errors; "mov [bx],ax" is
// such a row. EXPECT and not ASSERT is used so that one bad row doesn't hide the results of those
// after it.
TEST(asm_syntax, nasm_bytes) {
    for (const syntax_row& r : syntax) {
        // The std::string is needed because two plain character pointers can't be joined with +.
        const asm_out o = assemble(std::string("org 100h\n") + r.src);
        EXPECT_TRUE(o.ok()) << r.src << "\n" << all(o);
        EXPECT_EQ(hex(o.bytes), squash(r.bytes)) << r.src;
        // The map holds one entry for each byte of output, even for bytes repeated by times.
        EXPECT_EQ(o.map.size(), o.bytes.size()) << r.src;
    }
}

// A chain of equs, each taking the one on the next line, settles however
// long it is.
TEST(asm_syntax, equ_chains_settle) {
    for (const char* end : {"b - a", "b", "5"}) {
        std::string src = "org 100h\nmov ax, c1\n";
        char ln[32];
        for (int i = 1; i <= 300; ++i) {
            std::snprintf(ln, sizeof ln, "c%d equ c%d\n", i, i + 1);
            src += ln;
        }
        src.append("c301 equ ").append(end).append("\na:\nnop\nb:\n");
        const asm_out o = assemble(src);
        EXPECT_TRUE(o.ok()) << end << "\n" << all(o);
        const std::string want = end[0] == 'b' && end[1] == ' ' ? "b80100" : end[0] == 'b' ? "b80401" : "b80500";
        EXPECT_EQ(hex(o.bytes), want + "90") << end;
    }
}

// Tests both ends of the signed byte that a short jump holds. The distance counts from the end of
// the two-byte jump, not from its start.
TEST(asm_syntax, short_jumps_reach_127_on_and_128_back) {
    // The jump fills 100h and 101h, so the distance starts at 102h. After 127 bytes fwd is at
    // 181h, and 181h - 102h = 7Fh, the largest step forward.
    asm_out o = assemble("org 100h\njmp short fwd\ntimes 127 db 0\nfwd:");
    EXPECT_TRUE(o.ok()) << all(o);
    // 254 zero digits are the 127 zero bytes.
    EXPECT_EQ(hex(o.bytes), "eb7f" + std::string(254, '0'));
    // The 126 nops put the jump at 17Eh and its end at 180h. Back to 100h is -128, written as 80.
    // This jump has no "short", so the test also shows that a plain jmp to a label takes the
    // two-byte form.
    o = assemble("org 100h\nback: times 126 nop\njmp back");
    EXPECT_TRUE(o.ok()) << all(o);
    std::string want;
    for (int i = 0; i < 126; ++i) want += "90";
    EXPECT_EQ(hex(o.bytes), want + "eb80");
}

// The nop stands before org but still gets address 100h, so $ on the last line is 101h and is
// stored as 01 01. An assembler that applied org only from its own line on would give 00 01.
TEST(asm_syntax, org_placed_anywhere_counts_for_the_whole_image) {
    const asm_out o = assemble("nop\norg 100h\ndw $");
    EXPECT_TRUE(o.ok()) << all(o);
    EXPECT_EQ(hex(o.bytes), "900101");
}

TEST(asm_syntax, map_gives_each_byte_its_line) {
    const asm_out o = assemble("org 100h\n\nmov ah, 9\nlbl:\ntimes 2 db 1\nint 20h\n");
    ASSERT_TRUE(o.ok()) << all(o);
    EXPECT_EQ(o.map, (std::vector<std::uint32_t>{3, 3, 5, 5, 6, 6}));
}

// Lbl is at 100h and lbl at 102h, and each word holds the address of the other: 02 01, then 00 01.
// If case were ignored for labels, the second would be a duplicate and the source would fail.
TEST(asm_syntax, labels_are_case_sensitive_keywords_not) {
    const asm_out o = assemble("org 100h\nLbl: dw lbl\nlbl: dw Lbl\n");
    EXPECT_TRUE(o.ok()) << all(o);
    EXPECT_EQ(hex(o.bytes), "02010001");
}

// One source and one diagnostic it must give. The source is complete, with no org line added, so
// the line numbers are those of the text as written here.
struct diag_row {
    // A string_view and not a character pointer, because one row has a NUL inside its source. That
    // row gives its length, 17, explicitly; without it the text would end at the NUL and the case
    // would test something else.
    std::string_view src;
    // Both count from 1, and leading blanks count as columns: "  mov sp, 1234h" is reported at
    // column 3. Where something is missing, the column is the one just past the text, as in "mov
    // ax", which has six characters and reports column 7.
    int line, col;
    bool error;
    const char* says;  // a part of the message
};

// One expression of 8,193 terms, one more than NASM takes.
const std::string too_long = [] {
    std::string t = "org 100h\ndb 0";
    for (int i = 1; i < 8193; ++i) t += "+0";
    return t;
}();

// Each error and warning, at its line and column (the sources start with
// org 100h on line 1 unless they are about org).
const diag_row diags[] = {
    {"org 100h\ndb -'4'", 2, 4, true,
     "a string after a sign that starts a db item as a word, not as characters: "
     "write -('4')"},
    {"org 100h\ndw 1, -\"0\", 2", 2, 7, true, "write -('0')"},
    {"org 100h\ndb 0x2, +\"7\"", 2, 9, true, "write +('7')"},
    {"org 100h\ndb -'a', 5", 2, 4, true, "write -('a')"},
    {"org 100h\ndb - \"it's\"", 2, 4, true, "write -(\"it's\")"},
    // a divisor that a pass of NASM's reads as 0 (its bytes are NASM's where it does not)
    {"org 100h\nmov ax, 100 / (e - s)\ns:\ne:", 2, 13, true,
     "a pass of NASM's reads this divisor as 0 (the symbols defined further on in it cancel, or have the values "
     "of the pass before) and stops with division by zero: define them before this line"},
    {"org 100h\nK equ (b - a)\ndb 10 // K\na:\nb:", 3, 7, true, "a pass of NASM's reads this divisor as 0"},
    {"org 100h\ndb 7 %% (e - s)\ns:\nnop\ne:", 2, 6, true, "a pass of NASM's reads this divisor as 0"},
    {"org 100h\ndb 10 / (1 + e - e)\ne:", 2, 7, true, "a pass of NASM's reads this divisor as 0"},
    {"org 100h\ndb 10 / (Q - 5)\nQ equ e - s + 5\ns:\nnop\ne:", 2, 7, true, "a pass of NASM's reads this divisor"},
    // where NASM writes other bytes and says nothing
    {"org 100h\njmp short 80h", 2, 11, true, "the target is -130 bytes from the next instruction"},
    {"org 0FFF0h\ntimes 20 nop\nx: dw x", 3, 7, true, "the value 65540 does not fit in a word"},
    {"org 100h\ndb ?", 2, 4, true, "`?' (NASM's uninitialised data) is not taken: write 0"},
    {"org 100h\ndb 1e3", 2, 4, true, "floating-point numbers are not supported: `1e3'"},
    {"org 100h\ndb 1 == 1", 2, 6, true, "cannot read `=': tamrel-asm takes the operators | ^ & << >> + - * / // % %%"},
    {"org 100h\ndb !1", 2, 4, true, "not NASM's ! == < ?: && >>>"},
    {"org 100h\ndb 10 dup (0)", 2, 7, true, "tamrel-asm does not take dup: write times 10 db 0"},
    {"org 100h\nalign 16", 2, 1, true, "`align' is not taken: write times (16 - ($-$$) % 16) % 16 nop"},
    {"org 100h\nmov ax, offset x\nx:", 2, 9, true,
     "`offset' is MASM's, not NASM's: a label is its address in NASM: write `x' for `offset x'"},
    {"org 100h\nmov ax, [bx+offset x]\nx:", 2, 13, true, "`offset' is MASM's"},
    {"org 100h\nmov ax, word ptr x\nx:", 2, 14, true, "`ptr' is MASM's, not NASM's: NASM writes the size alone"},
    {"org 100h\nmov al, high x\nx:", 2, 9, true, "`high' is MASM's, not NASM's: NASM writes (value >> 8) & 0FFh"},
    {too_long, 2, 4, true, "an expression of more than 8,192 terms, which NASM refuses as too long: split it with equ"},
    {"org 100h\nxchg ax, sp", 2, 1, true, "write db 87h, 0C4h"},
    {"org 100h\nxchg di,ax", 2, 1, true, "write db 87h, 0F8h"},
    {"org 100h\n  mov sp, 1234h", 2, 3, true, "mov sp, [value] (8B"},
    {"org 100h\nmov bp, 1", 2, 1, true, "NASM's BD"},
    {"org 100h\n  add ax, bx", 2, 3, true,
     "`add' is not an instruction that tamrel runs: tamrel runs only nop, mov, xchg, int, int3 and jmp short"},
    {"org 100h\nx: call x", 2, 4, true, "`call' is not an instruction"},
    {"org 100h\nmvo ax, bx", 2, 1, true, "unknown instruction `mvo'"},
    {"org 100h\nx: frob", 2, 4, true, "unknown instruction `frob'"},
    {"org 100h\nmov ax, nothere", 2, 9, true, "unknown symbol `nothere'"},
    {"org 100h\ndw x*2", 2, 4, true, "unknown symbol `x'"},
    {"org 100h\nmov ax, ~y", 2, 10, true, "unknown symbol `y'"},
    {"org 100h\ndw 1, 2+.loc", 2, 9, true, "unknown symbol `.loc'"},
    {"org 100h\nx: nop\nx: nop", 3, 1, true, "duplicate label `x' (first defined on line 2)"},
    {"org 100h\na:\n.x: nop\n.x: nop", 4, 1, true, "duplicate label `a.x'"},
    {"org 100h\nmov al, 256", 2, 9, true, "does not fit in a byte"},
    {"org 100h\nmov al, -129", 2, 9, true, "does not fit in a byte"},
    {"org 100h\nmov ax, 65536", 2, 9, true, "does not fit in a word"},
    {"org 100h\ndb 1, 300", 2, 7, true, "does not fit in a byte"},
    {"org 100h\ndw -32769", 2, 4, true, "does not fit in a word"},
    {"org 100h\nint 256", 2, 5, true, "interrupt number 256"},
    {"org 100h\nmov [bx+70000], ax", 2, 5, true, "the displacement 70000 does not fit"},
    {"org 100h\ntimes 65535 db 0\nnop", 3, 1, true, "passes 65,535 bytes"},
    {"org 100h\ntimes 70000 db 0", 2, 7, true, "makes more than 65,535 bytes"},
    {"org 100h\ntimes -1 nop", 2, 7, true, "negative"},
    {"org 100h\nmov [bx+si+b-a], di\na: times (($-$$) & 3) nop\nb:", 3, 10, true,
     "the count of times changes with the sizes"},
    {"a: mov [bx+si+c-b], di\nb:\norg b-a+100h\nc:", 3, 5, true, "org changes with the sizes"},
    {"org 100h\ntimes n nop\nn equ 3", 2, 7, true, "defined further on"},
    {"org 100h\nn equ b-a\ntimes n nop\na: nop\nb:", 3, 7, true, "defined further on"},
    {"org 100h\njmp short far_away\ntimes 128 nop\nfar_away:", 2, 11, true,
     "the target is 128 bytes from the next instruction"},
    {"org 100h\nback: times 127 nop\n jmp back", 3, 6, true, "the target is -129 bytes"},
    {"org 100h\njmp x\nmov [bx+si+f],ax\ntimes 124 nop\nx:\nf equ 4", 2, 5, true, "write jmp short"},
    {"org 100h\njmp near x\nx:", 2, 5, true, "only the short jump"},
    {"org 100h\nmov [bx+si+n0], ch\nl2: nop\nn0 equ g1-l2-1\ng1:", 2, 5, true, "NASM may never settle"},
    {"org 100h\na: mov [bx+n],cx\ndw a-b\nn equ b-b\nb:", 2, 8, true, "NASM may never settle"},
    {"org 100h\nmov [bx+si+n1], ch\nl2: nop\nn1 equ n0\nn0 equ g1-l2-1\ng1:", 2, 5, true, "NASM may never settle"},
    {"org 100h\na:\nn equ b-a\nmov [bx+si+n], ch\nb:", 4, 5, true, "NASM sizes this displacement otherwise"},
    {"org 100h\na: mov [bx+si+g1-a-4], ch\n  l2: nop\ng1:", 3, 3, true, "do not settle: `l2' moves"},
    {"org 100h\njmp 0x105", 2, 5, true, "a jmp to a number, not a label"},
    {"org 100h\njmp x\nx equ 0x110", 2, 5, true, "a jmp to a number, not a label"},
    {"org 100h\njmp bx", 2, 5, true, "only the short jump"},
    {"org 100h\nmov ax, 1 +", 2, 12, true, "a value is missing"},
    {"org 100h\nmov ax, (1", 2, 11, true, "a `)' is missing"},
    {"org 100h\ndb 'abc", 2, 4, true, "not closed"},
    {"org 100h\ndw 08x", 2, 4, true, "cannot read the number `08x'"},
    {"org 100h\ndw 1.5", 2, 4, true, "floating-point"},
    {"org 100h\ndw 1 ! 2", 2, 6, true, "cannot read `!'"},
    {"org 100h\ndw 7 %2", 2, 6, true, "write a space after %"},
    {"%define x 1\norg 100h", 1, 1, true, "preprocessor"},
    {"org 100h\nnop \\\nnop", 2, 5, true, "ending in \\ goes on"},
    {"org 100h\ndw 1/0", 2, 5, true, "division by zero"},
    {"org 100h\ndb 'a\rb'", 2, 6, true, "a carriage return inside a line"},
    {std::string_view("org 100h\ndb 'a\0b'", 17), 2, 6, true, "a NUL byte"},
    {"org 100h\nmov ax, [bx]", 2, 9, true, "8B only as mov r16, [address]"},
    {"org 100h\nmov al, [bx]", 2, 1, true, "8A"},
    {"org 100h\nmov [5], ax", 2, 1, true, "A3"},
    {"org 100h\nmov [5], al", 2, 1, true, "A2"},
    {"org 100h\nmov [bx], 5", 2, 1, true, "C6, C7"},
    {"org 100h\nmov [bx+bp], ax", 2, 5, true, "an address is [bx or bp"},
    {"org 100h\nmov [es:bx], ax", 2, 6, true, "no segment registers"},
    {"org 100h\nmov al, bx", 2, 9, true, "sizes differ"},
    {"org 100h\nxchg al, bl", 2, 1, true, "byte registers (86)"},
    {"org 100h\nmov ax", 2, 7, true, "a comma and a second operand"},
    {"org 100h\nnop nop", 2, 5, true, "cannot read `nop'"},
    {"org 100h\nequ 5", 2, 1, true, "equ needs a label"},
    {"org 100h\nx equ x+1", 2, 7, true, "do not settle: `x' moves from pass to pass"},
    {"org 100h\nx equ y\ndw x", 2, 7, true, "unknown symbol `y'"},
    {"org 100h\npause", 2, 1, true, "a label alone on a line needs a colon: `pause:'"},
    {"org 100h\n__x: nop", 2, 1, true, "names beginning with __"},
    {"org 100h\ndword: nop", 2, 1, true, "`dword' is NASM's name of a register or keyword, not a label: write $dword"},
    {"org 100h\nk1: nop", 2, 1, true, "`k1' is NASM's name of a register or keyword, not a label: write $k1"},
    {"org 100h\nax equ 5", 2, 1, true, "`ax' is NASM's name of a register or keyword, not a label: write $ax"},
    {"org 100h\ndw k1", 2, 4, true, "`k1' is NASM's name of a register or keyword: write $k1 for a symbol"},
    {"org 100h\ndword nop", 2, 1, true, "`dword' is not an instruction"},
    {"org 100h\ncpu 386", 2, 5, true, "cpu 8086"},
    {"org 100h\nbits 32", 2, 6, true, "bits 16"},
    {"org 100h\nsection .data", 2, 9, true, "section .text"},
    {"org 100h\norg 200h", 2, 5, true, "a second org"},
    {"org x\nx:", 1, 5, true, "further on"},
    {"org 100h\ndb `x`", 2, 4, true, "backquoted"},
    {"org 100h\ndb 1,", 2, 6, true, "a value is missing after the comma"},
    {"org 100h\nmov [byte 5], cx", 2, 5, true, "a direct address is a word"},
    {"org 100h\ndw x*2\nx:", 2, 5, true, "a label's address can only be added"},
    {"org 100h\nmov ax, ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1", 2, 41, true,
     "nested too deeply"},
    // warnings
    {"mov ah, 9", 1, 1, false, "no org 100h"},
    {"org 200h", 1, 5, false, "org is not 100h"},
    {"org 100h\nmov [bx], ax", 2, 5, false, "memory form of 89 as two bytes that change nothing"},
    {"org 100h\nmov [bx+2], al", 2, 5, false, "the displacement bytes after them run as the next instruction"},
    {"org 100h\nxchg cx, [si]", 2, 10, false, "memory form of 87"},

    {"org 100h\ndb", 2, 3, false, "no data after db"},
};

// A row is matched by a part of the message, so the rest of the wording can change without
// breaking the table. Other diagnostics may appear beside the wanted one, but every message
// containing the text must have the row's position and kind.
TEST(asm_diagnostics, each_at_its_line_and_column) {
    for (const diag_row& r : diags) {
        const asm_out o = assemble(r.src);
        bool found = false;
        for (const asm_diag& d : o.diags)
            if (d.message.find(r.says) != std::string::npos) {
                found = true;
                EXPECT_EQ(d.line, r.line) << r.src << "\n" << all(o);
                EXPECT_EQ(d.col, r.col) << r.src << "\n" << all(o);
                EXPECT_EQ(d.error, r.error) << r.src << "\n" << all(o);
            }
        // Without this check a row whose message never appears would pass, since the comparisons
        // above run only on a match.
        EXPECT_TRUE(found) << r.src << "\nwants: " << r.says << "\n" << all(o);
        // This also makes sure that a warning row has no error anywhere in its output, not just
        // that its own message is a warning.
        EXPECT_EQ(o.ok(), !r.error) << r.src << "\n" << all(o);
        // After an error the result must hold neither code nor map, so a caller can't pick up half
        // an image.
        if (!o.ok()) {
            EXPECT_TRUE(o.bytes.empty() && o.map.empty()) << r.src;
        }
    }
}

// A line that fails to define a symbol is told, and not the errors of
// the lines that read it, before or after it.
TEST(asm_diagnostics, root_cause_first) {
    const struct {
        const char* src;
        const char* all;
    } rows[] = {
        {"org 100h\nmov ax, e - s\ns: nop\ne: frob",
         "4:4 error: unknown instruction `frob': tamrel runs only nop, mov, xchg, int, int3 and jmp short\n"},
        {"org 100h\nmov ax, ~x\nK equ x\nx equ 1/0\nmov ax, K", "4:8 error: division by zero\n"},
        {"org 100h\ndw K*2\nK equ e - 'abcdefghij'\ne:",
         "3:11 error: a character constant holds at most 8 characters\n"},
        {"org 100h\nmov ax, x\nx: db 08x", "3:7 error: cannot read the number `08x'\n"},
        {"org 100h\nmov ax, x\nx db 08x", "3:6 error: cannot read the number `08x'\n"},
        {"org 100h\nmov ax, x+1\nx: db `a`",
         "3:7 error: backquoted strings are not supported: write '...' or \"...\"\n"},
        {"org 100h\ndw x, y\nx frob\ny:",
         "3:1 error: unknown instruction `x': tamrel runs only nop, mov, xchg, int, int3 and jmp short\n"},
    };
    for (const auto& r : rows) EXPECT_EQ(all(assemble(r.src)), r.all) << r.src;
}

// Reading stops once the image is past its limit, with its one error, and
// a source over 64 MiB is refused whole.
TEST(asm_diagnostics, bounded_work) {
    std::string src = "org 100h\njmp short fin\n";
    for (int i = 0; i < 200000; ++i) src += "nop\n";
    src += "fin:\n";
    EXPECT_EQ(all(assemble(src)), "65536:1 error: the image passes 65,535 bytes, the most a COM file holds\n");
    EXPECT_EQ(all(assemble(std::string(asm_source_max + 1, ' '))),
              "1:1 error: the source is over 64 MiB, more than any source of a COM file needs\n");
}

TEST(asm_diagnostics, in_source_order) {
    const asm_out o = assemble("org 100h\nmov al, 300\nfrob\nmov [bx], ax\ndw nothere\n");
    // Stops here on a wrong count, since comparing neighbours says little if a message is absent
    // or doubled.
    ASSERT_EQ(o.diags.size(), 4u) << all(o);
    for (std::size_t i = 1; i < o.diags.size(); ++i) EXPECT_LT(o.diags[i - 1].line, o.diags[i].line) << all(o);
}

TEST(asm_examples, assemble_to_their_com_files) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(EXAMPLES_DIR)) {
        if (e.path().extension() != ".asm") continue;
        std::filesystem::path com = e.path();
        com.replace_extension(".com");
        const std::string c = slurp(com);
        const std::vector<std::uint8_t> want(c.begin(), c.end());
        const asm_out o = assemble(slurp(e.path()));
        EXPECT_TRUE(o.ok()) << e.path() << "\n" << all(o);
        EXPECT_EQ(hex(o.bytes), hex(want)) << e.path();
        ++n;
    }
    EXPECT_GE(n, 8);
}

// Random images, with tamrel's opcodes more often than chance would give
// them, come back from their source byte for byte.
TEST(asm_round_trip, random_images) {
    static const std::uint8_t ops[] = {0x90, 0x91, 0x92, 0x93, 0xB0, 0xB4, 0xB7, 0xB8, 0xBB, 0xA1,
                                       0x8B, 0x89, 0x88, 0x87, 0xCC, 0xCD, 0xEB, 0x00, 0xFF, 0x24};
    std::mt19937 rng(22);
    static std::array<std::uint8_t, 0x10000> saved;
    filebuf[7] = 0x5A;  // asm_source leaves the machine as it was
    for (int round = 0; round < 3000; ++round) {
        const std::size_t n = round == 0 ? 65535 : 1 + rng() % (round % 10 == 0 ? 2000 : 40);
        std::vector<std::uint8_t> img(n);
        for (auto& b : img) b = rng() % 2 ? ops[rng() % sizeof ops] : static_cast<std::uint8_t>(rng());
        const std::string src = asm_source(img.data(), img.size());
        const asm_out o = assemble(src);
        ASSERT_TRUE(o.ok()) << all(o) << src;
        ASSERT_EQ(hex(o.bytes), hex(img)) << src;
        ASSERT_EQ(o.map.size(), n);
        if (round % 100 == 1) {
            // each line the debugger lists starts a line of the source
            saved = filebuf;
            std::copy(img.begin(), img.end(), filebuf.begin());
            std::fill(filebuf.begin() + static_cast<long>(n), filebuf.end(), 0);
            list_start(static_cast<int>(n));
            for (int p = list_next(1); p > 0 && p < static_cast<int>(n); p = list_next(p + 1))
                ASSERT_NE(o.map[static_cast<unsigned>(p)], o.map[static_cast<unsigned>(p - 1)]) << p << "\n" << src;
            filebuf = saved;
        }
    }
    EXPECT_EQ(filebuf[7], 0x5A);
}

// One line for each line of the debugger's listing: an instruction as it
// shows it where NASM writes that text back to the same bytes, else db.
TEST(asm_round_trip, writes_instructions_as_the_debugger_lists_them) {
    const std::uint8_t img[] = {0xB4, 0x09, 0xBA, 0x09, 0x01, 0xCD, 0x21, 0xEB, 0xFE, 0x8B, 0xC1,
                                0x34, 0x12, 0x89, 0x07, 0x89, 0x47, 0x05, 0x87, 0xC1, 0x48, 0x69};
    const std::string src = asm_source(img, sizeof img);
    EXPECT_EQ(src,
              "        cpu 8086\n        bits 16\n        org 100h\n"
              "        mov ah,0x9\n        mov dx,0x109\n        int 0x21\n        jmp short 0x107\n"
              "        db 0x8b,0xc1,0x34,0x12  ; mov ax,cx\n        mov [bx],ax\n"
              "        db 0x89,0x47  ; mov [bx+0x5],ax\n        db 0x5\n"
              "        db 0x87,0xc1  ; xchg ax,cx\n        db 0x48\n        db 0x69\n");
}

// Whatever the text, the assembler ends, within its limits.
TEST(asm_hostile, random_text_never_breaks_it) {
    // (clang-format would put each word on a line of its own)
    // clang-format off
    static const char* const words[] = {"mov", "xchg", "ax", "al", "[", "]", ",", "bx", "si", "+", "-", "*", "/",
                                        "(", ")", "times", "db", "dw", "equ", "$", "$$", "jmp", "short", "x", ".y",
                                        "x:", "'a'", "\"", "0ffh", "65535", "org", "int", "\n", ";", "%", "<<",
                                        "\\", "byte", "word", "nop", "9999999999999999999999", "\t", "\x01", "\xff"};
    // clang-format on
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string src;
        // From 0 to 59 words, so an empty source is among the cases.
        const int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            src += words[rng() % (sizeof words / sizeof *words)];
            // Leaving out half the spaces lets neighbours fuse into new tokens, such as "movax" or
            // "dbdw".
            if (rng() % 2) src += ' ';
        }
        const asm_out o = assemble(src);
        // Whether the text assembles isn't checked, as either result is fine. These two limits
        // hold in both cases: a failure leaves both vectors empty, and a success has one map entry
        // for each byte.
        EXPECT_LE(o.bytes.size(), 65535u);
        EXPECT_EQ(o.map.size(), o.bytes.size());
    }
}

}  // namespace
