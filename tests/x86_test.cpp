// Unit tests of the interpreter: operand helpers, parse's opcode table,
// the ModRM tables of 87, 88, 89 and 8B, interrupts, the scan loop.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/seam.h"
#include "engine/xlat/xlat.h"
#include "expected.h"
#include "harness.h"

using regs = std::array<std::uint16_t, 8>;

TEST_F(machine, Address_LowByteFirst_Unsigned) {
    struct row {
        int lo, hi;
        unsigned want;
    };
    for (const row r : {row{0x34, 0x12, 0x1234}, row{0x80, 0x12, 0x1280}, row{0xFF, 0xFF, 0xFFFF},
                        row{0x00, 0x80, 0x8000}, row{0x7F, 0x00, 0x007F}}) {
        put(10, {r.lo, r.hi});
        EXPECT_EQ(address(10), r.want);
    }
}

TEST_F(machine, Fetch_OutsideBuffer_ReadsZero) {
    filebuf.fill(0xAA);
    EXPECT_EQ(fetch(-1), 0);
    EXPECT_EQ(fetch(-126), 0);
    EXPECT_EQ(fetch(0x10000), 0);
    EXPECT_EQ(fetch(0x10000 + 129), 0);
    EXPECT_EQ(fetch(0xFFFF), 0xAA);
    EXPECT_EQ(address(0xFFFF), 0x00AA);  // the missing high byte contributes 0
}

TEST_F(machine, ByteRegisters_WriteOneHalfOnly) {
    reg[AX] = 0x1234;
    setb(AL, 0xFF);
    EXPECT_EQ(reg[AX], 0x12FF);
    setb(AH, 0x00);
    EXPECT_EQ(reg[AX], 0x00FF);
    reg[BX] = 0xABCD;
    EXPECT_EQ(getb(BL), 0xCD);
    EXPECT_EQ(getb(BH), 0xAB);
}

TEST_F(machine, Xchg_SwapsAndSelfIsIdentity) {
    reg[AX] = 0x1234;
    reg[CX] = 0xABCD;
    xchg(reg[AX], reg[CX]);
    EXPECT_EQ(reg[AX], 0xABCD);
    EXPECT_EQ(reg[CX], 0x1234);
    xchg(reg[AX], reg[CX]);
    EXPECT_EQ(reg[AX], 0x1234);
    EXPECT_EQ(reg[CX], 0xABCD);
    xchg(reg[AX], reg[AX]);
    EXPECT_EQ(reg[AX], 0x1234);
}

// One instruction at image offset 0 against a start state.
struct oprow {
    const char* name;
    std::vector<int> bytes;
    regs before, after;
    int step;
    const char* output;
};

TEST_F(machine, Parse_OpcodeRows) {
    const regs z{};
    const std::vector<oprow> rows = {
        {"NOP", {0x90}, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, 1, ""},
        {"XCHG AX,CX", {0x91}, {1, 2}, {2, 1}, 1, ""},
        {"XCHG AX,DX", {0x92}, {1, 0, 3}, {3, 0, 1}, 1, ""},
        {"XCHG AX,BX", {0x93}, {1, 0, 0, 4}, {4, 0, 0, 1}, 1, ""},
        {"MOV AL,FF", {0xB0, 0xFF}, {0x1234}, {0x12FF}, 2, ""},
        {"MOV CL,12", {0xB1, 0x12}, {0, 0xABCD}, {0, 0xAB12}, 2, ""},
        {"MOV DL,41", {0xB2, 0x41}, {0, 0, 0xFFFF}, {0, 0, 0xFF41}, 2, ""},
        {"MOV BL,80", {0xB3, 0x80}, z, {0, 0, 0, 0x0080}, 2, ""},
        {"MOV AH,AB", {0xB4, 0xAB}, {0x12FF}, {0xABFF}, 2, ""},
        {"MOV CH,01", {0xB5, 0x01}, {0, 0x00CD}, {0, 0x01CD}, 2, ""},
        {"MOV DH,02", {0xB6, 0x02}, {0, 0, 0xFFFF}, {0, 0, 0x02FF}, 2, ""},
        {"MOV BH,80", {0xB7, 0x80}, {0, 0, 0, 0x0080}, {0, 0, 0, 0x8080}, 2, ""},
        {"MOV AX,1234", {0xB8, 0x34, 0x12}, z, {0x1234}, 3, ""},
        {"MOV CX,1280", {0xB9, 0x80, 0x12}, z, {0, 0x1280}, 3, ""},
        {"MOV DX,0109", {0xBA, 0x09, 0x01}, z, {0, 0, 0x0109}, 3, ""},
        {"MOV BX,FFFF", {0xBB, 0xFF, 0xFF}, z, {0, 0, 0, 0xFFFF}, 3, ""},
        {"MOV AX,[8000]", {0xA1, 0x00, 0x80}, z, {0x8000}, 3, "MOV_AX_P: 8000\n"},
        {"MOV DI,[FFFF]", {0x8B, 0x3E, 0xFF, 0xFF}, z, {0, 0, 0, 0, 0, 0, 0, 0xFFFF}, 4, "MOV_X_P: ffff\n"},
        {"MOV CX,[1280]", {0x8B, 0x0E, 0x80, 0x12}, z, {0, 0x1280}, 4, "MOV_X_P: 1280\n"},
        {"MOV AX,[0042] (8B 06)", {0x8B, 0x06, 0x42, 0x00}, {7}, {0x0042}, 4, "MOV_X_P: 0042\n"},
        {"8B C1: no register", {0x8B, 0xC1, 0x34, 0x12}, {1, 2}, {1, 2}, 4, "MOV_X_P: 1234\n"},
        {"MOV CX,AX", {0x89, 0xC1}, {0x1234, 0xABCD}, {0x1234, 0x1234}, 2, ""},
        {"MOV AH,AL", {0x88, 0xC4}, {0x1234}, {0x3434}, 2, ""},
        {"XCHG DX,BX", {0x87, 0xD3}, {0, 0, 5, 6}, {0, 0, 6, 5}, 2, ""},
        {"89 06: memory form", {0x89, 0x06, 0x34, 0x12}, {1, 2, 3}, {1, 2, 3}, 2, ""},
        {"INT 10", {0xCD, 0x10}, {1}, {1}, 2, ""},
        {"INT 00", {0xCD, 0x00}, {1}, {1}, 2, ""},
        {"INT FF", {0xCD, 0xFF}, {1}, {1}, 2, ""},
        {"JMP +0", {0xEB, 0x00}, z, z, 2, ""},
        {"JMP +3", {0xEB, 0x03}, z, z, 5, ""},
        {"JMP +127", {0xEB, 0x7F}, z, z, 129, ""},
        {"JMP -128", {0xEB, 0x80}, z, z, -126, ""},
        {"JMP -4", {0xEB, 0xFC}, z, z, -2, ""},
        {"MOV SP,imm16 unsupported", {0xBC, 0x34, 0x12}, {1, 2}, {1, 2}, 0, ""},
        {"XCHG AX,SP unsupported", {0x94}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 0, ""},
        {"0F unsupported", {0x0F}, {1}, {1}, 0, ""},
        {"00 unsupported", {0x00}, {1}, {1}, 0, ""},
        {"MOV r8,r/m8 unsupported", {0x8A, 0xC1}, {1}, {1}, 0, ""},
    };
    for (const oprow& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        int at = 0;
        for (int b : r.bytes) filebuf[static_cast<unsigned>(at++)] = static_cast<std::uint8_t>(b);
        reg = r.before;
        EXPECT_EQ(parse(0), r.step);
        EXPECT_EQ(reg, r.after);
        EXPECT_EQ(out(), r.output);
    }
}

// Every opcode byte with zero operand bytes: the supported ones give their
// length, every other one gives 0 and touches nothing.
TEST_F(machine, Parse_AllOpcodes_StepOrUnsupported) {
    std::array<int, 256> want{};  // 0: unsupported
    want[0x90] = 1;
    for (int op : {0x91, 0x92, 0x93}) want[op] = 1;
    for (int op = 0xB0; op <= 0xB7; ++op) want[op] = 2;
    for (int op = 0xB8; op <= 0xBB; ++op) want[op] = 3;
    want[0xA1] = 3;
    want[0x8B] = 4;
    for (int op : {0x87, 0x88, 0x89, 0xCD, 0xEB}) want[op] = 2;
    const regs start{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888};
    for (int op = 0; op < 256; ++op) {
        if (op == 0xCC) continue;  // the breakpoint ends the run: below
        SCOPED_TRACE(op);
        SetUp();
        filebuf[0] = static_cast<std::uint8_t>(op);
        reg = start;
        EXPECT_EQ(parse(0), want[static_cast<unsigned>(op)]);
        if (want[static_cast<unsigned>(op)] == 0) {
            EXPECT_EQ(reg, start);
            EXPECT_EQ(out(), "");
        }
    }
}

// The register forms, read the way the 8086 manuals lay a ModRM byte out:
// mod = m / 64, reg = m / 8 % 8, rm = m % 8.
struct modrm_want {
    bool acts;
    int src, dst;
};
static modrm_want decode(int m) { return {m / 64 == 3 && m / 8 % 8 != m % 8, m / 8 % 8, m % 8}; }

static const regs distinct{0xA0A1, 0xB0B1, 0xC0C1, 0xD0D1, 0xE0E1, 0xF0F1, 0x1011, 0x2021};

// Runs opcode with every ModRM byte from the same start and compares with
// the rule applied to a copy of that start.
template <class Rule>
static void sweep(int opcode, Rule rule) {
    for (int m = 0; m < 256; ++m) {
        SCOPED_TRACE(m);
        reg = distinct;
        filebuf[0] = static_cast<std::uint8_t>(opcode);
        filebuf[1] = static_cast<std::uint8_t>(m);
        EXPECT_EQ(parse(0), 2);
        regs want = distinct;
        if (const modrm_want w = decode(m); w.acts) rule(want, w);
        EXPECT_EQ(reg, want);
    }
}

TEST_F(machine, Movxx_All256ModRM_MatchRule) {
    sweep(0x89, [](regs& r, modrm_want w) { r[static_cast<unsigned>(w.dst)] = r[static_cast<unsigned>(w.src)]; });
}

TEST_F(machine, Xchgx_All256ModRM_MatchRule) {
    sweep(0x87,
          [](regs& r, modrm_want w) { std::swap(r[static_cast<unsigned>(w.dst)], r[static_cast<unsigned>(w.src)]); });
}

TEST_F(machine, Movlh_All256ModRM_MatchRule) {
    // Byte register n: the low (n < 4) or high half of word n % 4.
    sweep(0x88, [](regs& r, modrm_want w) {
        const unsigned sw = static_cast<unsigned>(w.src % 4), dw = static_cast<unsigned>(w.dst % 4);
        const int v = w.src < 4 ? r[sw] % 256 : r[sw] / 256;
        r[dw] = static_cast<std::uint16_t>(w.dst < 4 ? r[dw] / 256 * 256 + v : v * 256 + r[dw] % 256);
    });
}

TEST_F(machine, Movlh_TableRows) {
    struct row {
        int m;
        regs before, after;
    };
    for (const row& r :
         {row{0xC4, {0x1234}, {0x3434}}, row{0xE0, {0x1234}, {0x1212}}, row{0xC1, {0x1234, 0xABCD}, {0x1234, 0xAB34}},
          row{0xE5, {0x1234, 0xABCD}, {0x1234, 0x12CD}}, row{0xFE, {0, 0, 0x9ABC, 0x5678}, {0, 0, 0x56BC, 0x5678}}}) {
        SCOPED_TRACE(r.m);
        reg = r.before;
        movlh(r.m);
        EXPECT_EQ(reg, r.after);
    }
    reg = distinct;
    movlh(static_cast<std::int8_t>(0xC4));  // only the low 8 bits count: a sign-extended C4
    regs want = distinct;
    want[AX] = 0xA1A1;
    EXPECT_EQ(reg, want);
}

TEST_F(machine, Parse8B_All256ModRM_OnlyDirectFormsSetRegister) {
    std::array<int, 256> dst;
    dst.fill(-1);
    const std::array<std::pair<int, int>, 8> direct{
        {{0x06, AX}, {0x0E, CX}, {0x16, DX}, {0x1E, BX}, {0x26, SP}, {0x2E, BP}, {0x36, SI}, {0x3E, DI}}};
    for (auto [m, r] : direct) dst[static_cast<unsigned>(m)] = r;
    for (int m = 0; m < 256; ++m) {
        SCOPED_TRACE(m);
        SetUp();
        reg = distinct;
        put(0, {0x8B, m, 0x5A, 0xA5});
        EXPECT_EQ(parse(0), 4);
        regs want = distinct;
        if (dst[static_cast<unsigned>(m)] >= 0) want[static_cast<unsigned>(dst[static_cast<unsigned>(m)])] = 0xA55A;
        EXPECT_EQ(reg, want);
        EXPECT_EQ(out(), "MOV_X_P: a55a\n");
    }
}

TEST_F(machine, Parse_OperandsPastBuffer_ReadZero) {
    put(0xFFFE, {0xB8, 0x34});  // MOV AX with the high byte past the buffer
    EXPECT_EQ(parse(0xFFFE), 3);
    EXPECT_EQ(reg[AX], 0x0034);
    put(0xFFFD, {0x8B, 0x0E, 0x77});  // operand's high byte past the buffer
    EXPECT_EQ(parse(0xFFFD), 4);
    EXPECT_EQ(reg[CX], 0x0077);
    put(0xFFFF, {0xEB});  // displacement past the buffer: 0
    EXPECT_EQ(parse(0xFFFF), 2);
    EXPECT_EQ(parse(0x10000), 0);
    EXPECT_EQ(parse(-1), 0);
}

TEST_F(machine, Breakpoint_BothEncodings_StopWithMessage) {
    for (std::vector<int> b : {std::vector<int>{0xCC, 0xCD, 0x20}, std::vector<int>{0xCD, 0x03}}) {
        SetUp();
        for (unsigned i = 0; i < b.size(); ++i) filebuf[i] = static_cast<std::uint8_t>(b[i]);
        EXPECT_EQ(ends([] { parse(0); }), "tamrel: [breakpoint]@int3\n");
    }
}

TEST_F(machine, Int20_EndsNormally) {
    put(0, {0xCD, 0x20});
    EXPECT_EQ(ends([] { parse(0); }), normal);
}

TEST_F(machine, Unknown_WritesCp932Line) {
    unknown();
    const std::string s = out();
    ASSERT_EQ(s.size(), 40u);
    EXPECT_EQ(s.substr(0, 13), "Tamrel(\x89\xBC)CPU");
    EXPECT_EQ(s, report);
}

// ------------------------------------------------------------ scan loop

TEST_F(machine, Scan_ReportFormats) {
    struct row {
        const char* name;
        std::vector<int> image;
        std::string want;
    };
    const std::vector<row> rows = {
        {"0F at 0", {0x0F}, report + " OF: 0x0000\n OP: 0x0f\n"},
        {"cut-short MOV AX", {0xB8, 0x34}, report + " OF: 0x0003\n OP: 0x00\n"},
        {"jump back before the buffer", {0xEB, 0x80}, report + " OF: -0x007e\n OP: 0x00\n"},
        {"jump to -1", {0x90, 0xEB, 0xFC}, report + " OF: -0x0001\n OP: 0x00\n"},
        {"three NOPs", {0x90, 0x90, 0x90}, ""},
        {"jump exactly to the end", {0xEB, 0x01, 0x0F}, ""},
        {"BC unsupported", {0xBC, 0x34, 0x12}, report + " OF: 0x0000\n OP: 0xbc\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        for (unsigned i = 0; i < r.image.size(); ++i) filebuf[i] = static_cast<std::uint8_t>(r.image[i]);
        scan(static_cast<int>(r.image.size()));
        EXPECT_EQ(out(), r.want);
    }
}

TEST_F(machine, Scan_UnsupportedAtHighOffset_LowerCaseDigits) {
    for (int i = 0; i < 0x123; ++i) filebuf[static_cast<unsigned>(i)] = 0x90;
    filebuf[0x123] = 0xFF;
    scan(0x124);
    EXPECT_EQ(out(), report + " OF: 0x0123\n OP: 0xff\n");
}

TEST_F(machine, Scan_PastBufferEnd_PrintsFiveDigits) {
    for (int i = 0; i < 0xFFFD; ++i) filebuf[static_cast<unsigned>(i)] = 0x90;
    put(0xFFFD, {0xEB, 0x01});  // lands on 0x10000
    scan(0xFFFF);
    EXPECT_EQ(out(), report + " OF: 0x10000\n OP: 0x00\n");
}

TEST_F(machine, Scan_EmptyImage_NoOutput) {
    scan(0);
    EXPECT_EQ(out(), "");
}

// ------------------------------------------------------- endless loops
TEST_F(machine, Loop_SilentLoops_Stopped) {
    struct row {
        const char* name;
        std::vector<int> image;
        const char* want;
    };
    const std::vector<row> rows = {
        {"EB FE", {0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xEB, 0xFE}, "tamrel: [endless loop]@0007\n"},
        {"two-instruction loop", {0xB0, 0x01, 0xEB, 0xFC}, "tamrel: [endless loop]@0000\n"},
        {"loop over an ignored INT", {0x90, 0xCD, 0x10, 0x91, 0xEB, 0xFB}, "tamrel: [endless loop]@0001\n"},
        {"after output, then silent",
         {0xB2, 0x41, 0xB4, 0x02, 0xCD, 0x21, 0x90, 0xEB, 0xFD},
         "Atamrel: [endless loop]@0006\n"},
        {"trace line once, then silent",
         {0xA1, 0x34, 0x12, 0x90, 0xEB, 0xFD},
         "MOV_AX_P: 1234\ntamrel: [endless loop]@0003\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        for (unsigned i = 0; i < r.image.size(); ++i) filebuf[i] = static_cast<std::uint8_t>(r.image[i]);
        EXPECT_EQ(ends([&] { scan(static_cast<int>(r.image.size())); }), r.want);
    }
}

// A loop that writes or traces must run on: here until the output sink,
// flushed when the buffer fills, says "enough".
struct enough {};
static std::size_t sunk;
static void counting_sink(const char*, std::size_t n) {
    sunk += n;
    if (sunk > 200000) throw enough{};
}

TEST_F(machine, Loop_WithOutputOrTrace_NeverStopped) {
    const std::vector<std::vector<int>> images = {
        {0xB2, 0x41, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xFC},                          // putchar 'A' for ever
        {0xA1, 0x34, 0x12, 0xEB, 0xFB},                                            // trace line for ever
        {0xB4, 0x08, 0xCD, 0x21, 0xB2, 0x2E, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xF4},  // keys gone, dots for ever
    };
    for (const auto& img : images) {
        SetUp();
        con_sink(counting_sink);
        sunk = 0;
        for (unsigned i = 0; i < img.size(); ++i) filebuf[i] = static_cast<std::uint8_t>(img[i]);
        EXPECT_THROW(scan(static_cast<int>(img.size())), enough);
    }
}

TEST_F(machine, Loop_INT21WithUnknownFunction_NeverStopped) {
    // MOV AH,4C; INT 21h; JMP -6: function 4Ch does nothing, but an INT 21h
    // in the body means the loop is never stopped. Run 1000 rounds of it
    // as the scan loop does; a false stop would end the run (and throw).
    put(0, {0xB4, 0x4C, 0xCD, 0x21, 0xEB, 0xFA});
    int pos = 0;
    for (int n = 0; n < 3000; ++n) {
        guard(pos);
        pos += parse(pos);
    }
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(out(), "");
}

TEST_F(machine, Loop_EpochWraps_NoFalseStop) {
    con_sink(counting_sink);
    sunk = 0;
    epoch = 0xFFFFFFF0u;
    put(0, {0xB2, 0x41, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xFC});
    EXPECT_THROW(scan(8), enough);
    EXPECT_LT(epoch, 0xFFFFFFF0u);  // it did wrap
}

TEST(Dos, ReadsKey_Only01hAnd08h) {
    for (int ah = 0; ah < 256; ++ah) EXPECT_EQ(dos_reads_key(ah), ah == 0x01 || ah == 0x08) << ah;
}

// The translating engine's plain path stops just after a key read, never
// after another INT 21h call (09h here, whose number shares its bits with
// 01h and 08h), and with the key in AX.
TEST_F(machine, PlainPath_StopsJustAfterKeyRead) {
    put(0, {
               0xB4, 0x08,        // 0000 MOV AH, 08h
               0xCD, 0x21,        // 0002 INT 21h      read a key
               0xB4, 0x09,        // 0004 MOV AH, 09h
               0xBA, 0x11, 0x01,  // 0006 MOV DX, 0111h
               0xCD, 0x21,        // 0009 INT 21h      write "ok"
               0xB4, 0x02,        // 000B MOV AH, 02h
               0xCD, 0x21,        // 000D INT 21h      write DL
               0xEB, 0xEF,        // 000F JMP 0000
               'o',  'k',  '$',   // 0011 the string
           });
    keyq = {'a', 'b', 'c'};
    xlat::image_size = 0x14;
    ++xlat::gen;  // a run of its own: nothing met before
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        bool live = false;
        const int pos = xlat::run_plainly(round == 0 ? 0 : 4, 1 << 20, live);
        EXPECT_TRUE(live);
        EXPECT_EQ(pos, 4);  // just after the read at 0002
        EXPECT_EQ(reg[AX], "abc"[round]);
    }
    EXPECT_EQ(out(), "ok\x11ok\x11");
    // With the keys at an end, a read gives none: the loop runs on to the
    // first event after the budget, where a block would begin.
    bool live = true;
    const int pos = xlat::run_plainly(4, 2, live);
    EXPECT_FALSE(live);
    EXPECT_EQ(pos, 0x0B);
}

// Through several reads at once, where the stretch after each read is long
// enough to run by its block from its second visit on: the same bytes and
// registers as one instruction at a time. The key also runs as a function,
// so that the 00h at the end of the keys ends the run.
TEST_F(machine, PlainPath_ReadsInARow_LongStretchByItsBlock) {
    std::vector<int> code = {0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC4, 0xCD, 0x21};  // read; the key as a function
    for (int i = 0; i < 12; ++i) code.insert(code.end(), {0x88, 0xC3, 0x88, 0xD9, 0x88, 0xCA, 0x87, 0xD9});
    code.insert(code.end(), {0xB4, 0x02, 0xCD, 0x21});  // write DL: the key
    code.insert(code.end(), {0xEB, static_cast<int>(-(code.size() + 2)) & 0xFF});
    const int size = static_cast<int>(code.size());
    const std::string keys("abcdefgh\0", 9);
    auto load = [&] {
        x86_reset();
        con_discard();
        captured.clear();
        for (std::size_t i = 0; i < code.size(); ++i) filebuf[i] = static_cast<std::uint8_t>(code[i]);
        keyq.assign(keys.begin(), keys.end());
    };
    load();
    EXPECT_THROW(scan(size), quitted);
    const std::string want = out();
    const auto want_reg = reg;
    EXPECT_EQ(want.substr(0, 8), "abcdefgh");

    load();
    xlat::image_size = size;
    ++xlat::gen;
    bool live = false;
    long reads = 5;
    const int pos = xlat::run_plainly(0, 1 << 20, live, reads);
    EXPECT_TRUE(live);
    EXPECT_EQ(reads, 5);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(reg[AX], 'e');
    EXPECT_EQ(out(), "abcd");
    reads = 100;
    EXPECT_THROW(xlat::run_plainly(pos, 1 << 20, live, reads), quitted);
    EXPECT_EQ(out(), want);
    EXPECT_EQ(reg, want_reg);
}

// The plain path run bare (nothing counted per instruction) stops where
// the one with hooks does: just after the reads-th key read, or just after
// the event past its budget, whichever kind it is (A1, 8B, INT 21h), and
// with the keys at an end, a read counts as any other event. Then the
// machine stops nowhere again.
TEST_F(machine, PlainBare_StopsJustAfterEachKindOfEvent) {
    const auto load = [] {
        x86_reset();
        con_discard();
        captured.clear();
        put(0, {
                   0xB4, 0x08,              // 0000 MOV AH, 08h
                   0xCD, 0x21,              // 0002 INT 21h      read a key
                   0xA1, 0x34, 0x12,        // 0004 MOV AX, [1234h]  a line
                   0x8B, 0x1E, 0x78, 0x56,  // 0007 MOV BX, [5678h]  a line
                   0xB4, 0x02,              // 000B MOV AH, 02h
                   0xB2, 0x2A,              // 000D MOV DL, '*'
                   0xCD, 0x21,              // 000F INT 21h      write DL
                   0xEB, 0xED,              // 0011 JMP 0000
               });
    };
    xlat::image_size = 0x13;
    struct row {
        long reads, events;
        int pos;
        bool live;
        long passed;
        const char* out;
    } rows[] = {
        {1, 100, 4, true, 1, ""},
        {2, 100, 4, true, 2, "MOV_AX_P: 1234\nMOV_X_P: 5678\n*"},
        {5, 0, 7, false, 1, "MOV_AX_P: 1234\n"},
        {5, 1, 0x0B, false, 1, "MOV_AX_P: 1234\nMOV_X_P: 5678\n"},
        {5, 2, 0x11, false, 1, "MOV_AX_P: 1234\nMOV_X_P: 5678\n*"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.reads) + " reads, " + std::to_string(r.events) + " events");
        load();
        keyq = {'a', 'b'};
        ++xlat::gen;
        bool live = !r.live;
        long reads = r.reads;
        EXPECT_EQ(xlat::run_bare(0, r.events, live, reads), r.pos);
        EXPECT_EQ(live, r.live);
        EXPECT_EQ(reads, r.passed);
        EXPECT_EQ(out(), r.out);
        EXPECT_FALSE(stopper.armed);
        EXPECT_EQ(parse(4), 3);  // disarmed: an event runs as usual
    }
    // The keys at an end: the read gives none and is an event like the others.
    load();
    keyq.clear();
    bool live = true;
    long reads = 1;
    EXPECT_EQ(xlat::run_bare(0, 3, live, reads), 0x11);  // read, A1, 8B, and the write past the budget
    EXPECT_FALSE(live);
    EXPECT_EQ(reads, 0);
}
