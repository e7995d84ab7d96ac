// The translating engine against the scan loop, through the binary: each
// program runs under both engines (TAMREL_ENGINE=scan is the reference)
// and must give the same bytes and status. The programs aim at the
// translator: every kind of event at a block's end, blocks entered in
// their middle, shared tails, long straight paths, maps over every
// register byte, and outputs that repeat with short and long periods.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "engines.h"
#include "expected.h"
#include "runner.h"
#include "writers.h"

namespace {

// Writes the registers as raw bytes, low byte first, through DL with INT
// 21h function 02h: DX, then AX (whose AH is 02h by then), CX, BX, SP, BP,
// SI, DI. Only the old AH is lost: nothing can be written before it is set.
bytes dump() {
    bytes b = {0xB4, 0x02, 0xCD, 0x21, 0x88, 0xF2, 0xCD, 0x21};  // MOV AH, 02h; DL; MOV DL, DH; DH
    for (int r : {0, 1, 3, 4, 5, 6, 7}) {
        emit(b, {0x89, 0xC2 | r << 3});  // MOV DX, r16
        emit(b, {0xCD, 0x21});           // INT 21h       DL
        emit(b, {0x88, 0xF2});           // MOV DL, DH
        emit(b, {0xCD, 0x21});           // INT 21h       DH
    }
    return b;
}

// Distinct values in all eight registers: B8..BB for AX..BX, 89 moves
// through AX for SP..DI.
bytes fill() {
    bytes b;
    emit(b, {0xB8, 0x01, 0x81});  // MOV AX, 8101h
    emit(b, {0x89, 0xC4});        // MOV SP, AX
    emit(b, {0xB8, 0x02, 0x82});  // MOV AX, 8202h
    emit(b, {0x89, 0xC5});        // MOV BP, AX
    emit(b, {0xB8, 0x03, 0x83});  // MOV AX, 8303h
    emit(b, {0x89, 0xC6});        // MOV SI, AX
    emit(b, {0xB8, 0x04, 0x84});  // MOV AX, 8404h
    emit(b, {0x89, 0xC7});        // MOV DI, AX
    emit(b, {0xB8, 0x10, 0x20});  // MOV AX, 2010h
    emit(b, {0xB9, 0x30, 0x40});  // MOV CX, 4030h
    emit(b, {0xBA, 0x50, 0x60});  // MOV DX, 6050h
    emit(b, {0xBB, 0x70, 0x7F});  // MOV BX, 7F70h
    return b;
}

const bytes end20 = {0xCD, 0x20};  // INT 20h

struct row {
    const char* name;
    bytes image;
    std::string want;  // the exact output, where the row states it
    std::string input = {};
};

std::string le(std::initializer_list<int> words) {
    std::string s;
    for (int w : words) {
        s += static_cast<char>(w & 0xFF);
        s += static_cast<char>(w >> 8 & 0xFF);
    }
    return s;
}

// Registers as fill() leaves them, as dump() writes them.
const std::string filled = le({0x6050, 0x0210, 0x4030, 0x7F70, 0x8101, 0x8202, 0x8303, 0x8404});

std::vector<row> finite() {
    std::vector<row> t;
    // Each kind of event at the end of a block.
    t.push_back({"Int21AtEnd", {0xB4, 0x02, 0xB2, 'A', 0xCD, 0x21}, "A"});
    t.push_back({"TraceA1", {0xB8, 0x11, 0x11, 0xA1, 0x34, 0x12, 0x90}, "MOV_AX_P: 1234\n"});
    t.push_back({"Trace8B", cat({{0x8B, 0x0E, 0x78, 0x56, 0x8B, 0x07, 0x01, 0x02}, dump()}),
                 "MOV_X_P: 5678\nMOV_X_P: 0201\n" + le({0, 0x0200, 0x5678, 0, 0, 0, 0, 0})});
    t.push_back({"BreakpointCC", cat({fill(), {0xCC}}), "tamrel: [breakpoint]@int3\n"});
    t.push_back({"BreakpointCD03", cat({fill(), {0xCD, 0x03}}), "tamrel: [breakpoint]@int3\n"});
    t.push_back({"Int20", cat({fill(), end20}), normal});
    t.push_back({"Function00", cat({fill(), {0xB4, 0x00, 0xCD, 0x21}}), normal});
    t.push_back({"Unsupported", cat({fill(), {0x0F}}), report + " OF: 0x0020\n OP: 0x0f\n"});
    t.push_back({"ImageSize", cat({fill(), dump()}), filled});
    t.push_back({"Endless", {0x90, 0xB0, 0x01, 0xEB, 0xFB}, "tamrel: [endless loop]@0000\n"});
    t.push_back({"JumpToItself", {0x90, 0xEB, 0xFE}, "tamrel: [endless loop]@0001\n"});
    t.push_back({"EndlessAfterOutput",
                 {0xB4, 0x02, 0xB2, 'x', 0xCD, 0x21, 0x90, 0xEB, 0xFD},
                 "xtamrel: [endless loop]@0006\n"});
    t.push_back({"JumpPastBuffer", {0xEB, 0x7F}, report + " OF: 0x0081\n OP: 0x00\n"});
    t.push_back({"OtherVectorsInside", cat({{0xCD, 0x10, 0xCD, 0x16, 0x89, 0x07, 0x88, 0x46, 0x87, 0x1E}, dump()}),
                 le({0, 0x0200, 0, 0, 0, 0, 0, 0})});
    // A block entered in its middle: the path from 0014h jumps to the
    // INT 21h at 0004h, inside the path of the block at 0.
    t.push_back({"EnteredInTheMiddle",
                 {
                     0xB4, 0x02,              // 0000 MOV AH, 02h
                     0xB2, 'A',               // 0002 MOV DL, 'A'
                     0xCD, 0x21,              // 0004 INT 21h
                     0xB2, 'B',               // 0006 MOV DL, 'B'
                     0xEB, 0x06,              // 0008 JMP 0010h
                     0x90, 0x90, 0x90, 0x90,  // 000A
                     0x90, 0x90,              // 000E
                     0xB2, 'C',               // 0010 MOV DL, 'C'
                     0xCD, 0x21,              // 0012 INT 21h
                     0xB4, 0x00,              // 0014 MOV AH, 00h
                     0xEB, 0xEC,              // 0016 JMP 0004h
                 },
                 "AC" + normal});
    // Two entries whose paths share a tail: the INT 21h at 000Ch; the
    // second path rotates AX, CX, BX so that AH reaches 0 on its second lap.
    t.push_back({"SharedTail",
                 {
                     0xB4, 0x02,        // 0000 MOV AH, 02h
                     0xB2, 'A',         // 0002 MOV DL, 'A'
                     0xBB, 0x00, 0x02,  // 0004 MOV BX, 0200h
                     0xEB, 0x03,        // 0007 JMP 000Ch
                     0x90, 0x90, 0x90,  // 0009
                     0xCD, 0x21,        // 000C INT 21h      the shared tail
                     0xB2, 'B',         // 000E MOV DL, 'B'
                     0x91,              // 0010 XCHG AX, CX
                     0x93,              // 0011 XCHG AX, BX
                     0xEB, 0xF8,        // 0012 JMP 000Ch
                 },
                 "AB" + normal});
    // Registers: 87, 88 and 89 over every pair (and the same register on
    // both sides), XCHG chains, byte moves between halves.
    {
        bytes b = fill();
        for (int m = 0xC0; m <= 0xFF; m += 9) emit(b, {0x87, m});  // the diagonal: no change
        emit(b, {0x88, 0xC0, 0x88, 0xFF, 0x89, 0xC0, 0x89, 0xFF});
        b = cat({b, dump()});
        t.push_back({"SameRegisterBothSides", b, filled});
    }
    {
        bytes b = fill();
        for (int m = 0xC0; m <= 0xFF; m += 5) emit(b, {0x87, m});
        for (int m = 0xC1; m <= 0xFF; m += 3) emit(b, {0x88, m});
        for (int m = 0xC3; m <= 0xFF; m += 7) emit(b, {0x89, m});
        emit(b, {0x91, 0x92, 0x93, 0x92, 0x91, 0x93, 0x93, 0x91});
        emit(b, {0x88, 0xC4, 0x88, 0xE9, 0x88, 0xD6, 0x88, 0xFB});  // AH:=AL, CL:=CH, DH:=DL, BL:=BH
        t.push_back({"EveryRegisterByte", cat({b, dump()}), ""});
    }
    {
        bytes b = fill();
        emit(b, {0xB0, 0x11, 0xB1, 0x22, 0xB2, 0x33, 0xB3, 0x44, 0xB4, 0x55, 0xB5, 0x66, 0xB6, 0x77, 0xB7, 0x88});
        for (int i = 0; i < 40; ++i) emit(b, {0x87, 0xC0 | (i % 8) << 3 | (i * 3 + 1) % 8, 0x88, 0xC0 | (i * 5) % 64});
        t.push_back({"ConstantsThenMoves", cat({b, dump()}), ""});
    }
    // A 64 KiB straight path: NOPs, then moves, each up to the last byte.
    t.push_back({"StraightNops", bytes(0xFFFF, 0x90), ""});
    {
        bytes b = fill();
        while (b.size() + dump().size() + 2 < 0xFFFF) emit(b, {0x87, 0xC0 | static_cast<int>(b.size() * 7 % 64)});
        t.push_back({"StraightMoves", cat({b, dump(), end20}), ""});
    }
    // Keys: each read's key is written back; a key 00h ends the run by
    // being moved into AH and run as the function number.
    const bytes echo = {
        0xB4, 0x08,  // 0000 MOV AH, 08h
        0xCD, 0x21,  // 0002 INT 21h      AL := key
        0x88, 0xC2,  // 0004 MOV DL, AL
        0x88, 0xC4,  // 0006 MOV AH, AL
        0xCD, 0x21,  // 0008 INT 21h      key 00h: terminate; 02h: write DL
        0xB4, 0x02,  // 000A MOV AH, 02h
        0xCD, 0x21,  // 000C INT 21h      DL
        0xEB, 0xF0,  // 000E JMP 0000h
    };
    t.push_back({"KeysUntilZero", echo,
                 "ab\x02\x02"
                 "Write fault error writing device PRN\n"
                 "\x05" +
                     normal,
                 std::string("ab\x02\x05\0zz", 7)});
    // 01h echoes 'q' and leaves AH = 0: the next INT 21h terminates.
    t.push_back({"KeyWithEcho", {0xB4, 0x01, 0xCD, 0x21, 0xCD, 0x21, 0xCD, 0x21}, "q" + normal, "qr"});
    // 32,760 INT 21h calls in a row, each run once: no block is made for
    // them, and the bytes are the same.
    bytes once = {0xB4, 0x02, 0xB2, 'A'};
    for (int i = 0; i < 32760; ++i) emit(once, {0xCD, 0x21});
    emit(once, {0xCD, 0x20});
    t.push_back({"Int21RunOnce", once, std::string(32760, 'A') + normal});
    return t;
}

}  // namespace

TEST(Engines, FiniteProgramsAgree) {
    for (const row& r : finite()) {
        SCOPED_TRACE(r.name);
        run_opts o;
        o.input = r.input;
        const result got = agree(r.image, o);
        if (!r.want.empty()) {
            EXPECT_EQ(got.out, r.want);
        }
        EXPECT_EQ(got.status, 0);
    }
}

namespace {

// The lap of 256 INT 21h calls, each writing its own byte.
bytes lap256() {
    std::vector<bytes> units;
    for (int j = 0; j < 256; ++j) units.push_back({0xB2, static_cast<std::uint8_t>(j), 0xCD, 0x21});
    return ring({0xB4, 0x02}, units, {0xB4, 0x02});  // AH is 02h wherever the lap starts again
}

// A 7-cycle of bytes (AL CL CH BL BH DL DH, through AH) and a 4-cycle of
// words (SP BP SI DI): the state comes back after 28 laps, the output
// (DL) after 7.
bytes rotation() {
    bytes b = {
        0xB8, 0x01, 0x00, 0x89, 0xC4,                  // SP := 1
        0xB8, 0x02, 0x00, 0x89, 0xC5,                  // BP := 2
        0xB8, 0x03, 0x00, 0x89, 0xC6,                  // SI := 3
        0xB8, 0x04, 0x00, 0x89, 0xC7,                  // DI := 4
        0xB0, 'a',  0xB1, 'b',  0xB5, 'c', 0xB3, 'd',  // AL CL CH BL
        0xB7, 'e',  0xB2, 'f',  0xB6, 'g',             // BH DL DH
    };
    const std::size_t loop = b.size();
    emit(b, {0x88, 0xC4});              // MOV AH, AL
    emit(b, {0x88, 0xC8});              // MOV AL, CL
    emit(b, {0x88, 0xE9});              // MOV CL, CH
    emit(b, {0x88, 0xDD});              // MOV CH, BL
    emit(b, {0x88, 0xFB});              // MOV BL, BH
    emit(b, {0x88, 0xD7});              // MOV BH, DL
    emit(b, {0x88, 0xF2});              // MOV DL, DH
    emit(b, {0x88, 0xE6});              // MOV DH, AH
    emit(b, {0x87, 0xEC});              // XCHG SP, BP
    emit(b, {0x87, 0xF4});              // XCHG SP, SI
    emit(b, {0x87, 0xFC});              // XCHG SP, DI
    emit(b, {0xB4, 0x02, 0xCD, 0x21});  // write DL (AH was only the cycle's temporary)
    emit(b, {0xEB, static_cast<int>(loop - (b.size() + 2)) & 0xFF});
    return b;
}

// Strings of four lengths in turn: DX, SI, DI and BP hold their program
// offsets and rotate each lap.
bytes strings() {
    bytes b = {
        0xB4, 0x09,        // MOV AH, 09h
        0xBA, 0x40, 0x01,  // MOV DX, 0140h
        0xB8, 0x42, 0x01,  // MOV AX, 0142h
        0x89, 0xC6,        // MOV SI, AX
        0xB8, 0x48, 0x01,  // MOV AX, 0148h
        0x89, 0xC7,        // MOV DI, AX
        0xB8, 0x56, 0x01,  // MOV AX, 0156h
        0x89, 0xC5,        // MOV BP, AX
        0xB4, 0x09,        // MOV AH, 09h
    };
    const std::size_t loop = b.size();
    emit(b, {0xCD, 0x21});  // write the string at DX
    emit(b, {0x87, 0xF2});  // XCHG DX, SI
    emit(b, {0x87, 0xFE});  // XCHG SI, DI
    emit(b, {0x87, 0xEF});  // XCHG DI, BP
    emit(b, {0xEB, static_cast<int>(loop - (b.size() + 2)) & 0xFF});
    b.resize(0x40, 0x90);
    const std::string text =
        "1$"
        "22222$"
        "3333333333333$" +
        std::string(40, '4') + "$";
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// Each lap writes a 5,000-byte string and then one short event: a period
// whose blocks write too much to be worth capturing, so the search goes on.
bytes big_strings() {
    bytes b = {0xB4, 0x09, 0xBA, 0x00, 0x02, 0xCD, 0x21, 0xB4, 0x02, 0xB2, '|', 0xCD, 0x21, 0xEB, 0xF1};
    b.resize(0x100, 0x90);
    for (int i = 0; i < 5000; ++i) b.push_back(static_cast<std::uint8_t>('a' + i % 23));
    b.push_back('$');
    return b;
}

const bytes charloop = {0xB2, 'A', 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xFC};
const bytes traces = {0xA1, 0x01, 0x00, 0x8B, 0x0E, 0x02, 0x00, 0x8B, 0x36, 0xFF, 0xFF, 0xEB, 0xF3};

}  // namespace

// Programs that never end, compared over their first 1.5 MiB: periods of
// one block, of 256 blocks, of 28 laps, of strings of four lengths, of
// trace lines, the repetition of the last key after the end of input, of
// thousands of short events with long ones among them (and with a key
// read a lap, until the keys end), and of blocks that write too much to
// be captured.
TEST(Engines, PeriodicOutputAgrees) {
    const std::vector<row> t = {
        {"Period1", charloop, ""},
        {"Lap256", lap256(), ""},
        {"Rotation", rotation(), ""},
        {"Strings", strings(), ""},
        {"Traces", traces, ""},
        {"LastKeyForEver", {0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xF4}, "", "keys"},
        {"ShortEvents", short_events(8000, false), ""},
        {"ShortEventsKeyed", short_events(3000, true), "", keys(40, 3)},
        {"BigStrings", big_strings(), ""},
    };
    for (const row& r : t) {
        SCOPED_TRACE(r.name);
        run_opts o;
        o.input = r.input;
        o.stop_after = 3 << 19;
        const result got = agree(r.image, o);
        EXPECT_EQ(got.status, 0);
    }
}

TEST(Engines, PeriodicOutput_ExactBytes) {
    run_opts o;
    o.stop_after = 1 << 20;
    const std::string lap =
        "1"
        "22222"
        "3333333333333" +
        std::string(40, '4');
    std::string want;
    while (want.size() < o.stop_after) want += lap;
    EXPECT_TRUE(under("", strings(), o).out.compare(0, o.stop_after, want, 0, o.stop_after) == 0);
    std::string keys = "keys";
    o.input = keys;
    const result r = under("", {0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xF4}, o);
    EXPECT_EQ(r.out.substr(0, 4), "keys");
    EXPECT_EQ(r.out.find_first_not_of('s', 4), std::string::npos);
}

// The lap of 256 calls writes 0..255 in order, for ever.
TEST(Engines, Lap256_WritesEveryByteInTurn) {
    run_opts o;
    o.stop_after = 1 << 20;
    const result r = under("", lap256(), o);
    ASSERT_GE(r.out.size(), o.stop_after);
    for (std::size_t i = 0; i < o.stop_after; ++i) {
        if (static_cast<unsigned char>(r.out[i]) != i % 256) FAIL() << "byte " << i;
    }
}

// A run that can never write again (it loops on the unsupported function
// 4Ch) has shown its output and sleeps until a signal ends it.
TEST(Engines, SilentPeriod_ShowsOutputAndSleeps) {
    if (foreign()) GTEST_SKIP() << "POSIX signals and /proc; TAMREL_CMD is set";
    const bytes image = {0xB4, 0x02, 0xB2, 'A', 0xCD, 0x21, 0xB4, 0x4C, 0xCD, 0x21, 0xEB, 0xFC};
    run_opts o;
    o.want = 1;
    o.timeout = 10;
    long ticks = -1;
    char state = '?';
    o.on_output = [&](pid_t pid) {
        auto cpu = [pid](char& st) {
            std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(f, line);
            const std::size_t p = line.rfind(')');
            if (p == std::string::npos) return -1L;
            std::istringstream in(line.substr(p + 2));
            std::string field;
            in >> st;
            for (int i = 0; i < 10; ++i) in >> field;  // to utime
            long u = 0, s = 0;
            in >> u >> s;
            return u + s;
        };
        usleep(200000);
        const long t0 = cpu(state);
        usleep(500000);
        ticks = cpu(state) - t0;
        kill(pid, SIGTERM);
    };
    const result r = under("", image, o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, "A");
    EXPECT_EQ(r.status, 128 + SIGTERM);
    EXPECT_EQ(state, 'S');
    EXPECT_LE(ticks, 2) << "clock ticks of CPU time in half a second of sleeping";
}

// Programs that read keys in a loop, over long inputs: the ways from one
// read to the next are kept per state after the read and must write what
// running them writes, whatever comes between two reads.
TEST(Engines, KeyReadingLoopsAgree) {
    // Read, then 70 calls of function 4Ch before the key is written: more
    // blocks than a way from read to read may have.
    const bytes far = ring({0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0xB4, 0x4C}, std::vector<bytes>(70, {0xCD, 0x21}),
                           {0xB4, 0x02, 0xCD, 0x21});
    bytes wordy = {0xB4, 0x01, 0xCD, 0x21, 0x88, 0xC6, 0xB4, 0x09, 0xBA, 0x40, 0x01, 0xCD, 0x21, 0xEB, 0xF1};
    wordy.resize(0x40, 0x90);
    const std::string text = std::string(70, 'w') + "$";  // more than a way keeps: written each time
    wordy.insert(wordy.end(), text.begin(), text.end());
    // The key picks a page: DX := key * 256, and function 09h writes the
    // string at the start of that page.
    bytes pages = {0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC6, 0xB2, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xEB, 0xF2};
    pages.resize(0x7B00, '$');
    for (int k = 0x21; k <= 0x7A; ++k) {
        std::string text = "<";  // by appends: g++ 12 warns wrongly about "<" + std::to_string(k)
        text += std::to_string(k);
        text += ">$";
        std::copy(text.begin(), text.end(), pages.begin() + (k << 8) - 0x100);
    }
    std::string high;  // keys with the top bit set
    for (char c : keys(20000, 6)) high += static_cast<char>(c | 0x80);
    std::string abcd;  // four keys: few ways, each taken again and again
    for (char c : keys(20000, 8)) abcd += "abcd"[c % 4];
    // The two keys before this one are kept in DL and BL and written: each
    // way moves two bytes that the next way writes.
    const bytes carried = {
        0xB4, 0x08,  // 0000 MOV AH, 08h
        0xCD, 0x21,  // 0002 INT 21h      AL := key
        0xB4, 0x02,  // 0004 MOV AH, 02h
        0xCD, 0x21,  // 0006 INT 21h      DL: the key before
        0x88, 0xD6,  // 0008 MOV DH, DL
        0x88, 0xDA,  // 000A MOV DL, BL
        0xCD, 0x21,  // 000C INT 21h      BL: the key before that
        0x88, 0xF3,  // 000E MOV BL, DH
        0x88, 0xC2,  // 0010 MOV DL, AL
        0xB6, 0x00,  // 0012 MOV DH, 00h
        0xEB, 0xEA,  // 0014 JMP 0000h
    };
    // Long stretches of register moves after a read, which the plain path
    // runs by their blocks: with the key as a function (00h ends), and
    // with a trace line between two of them.
    auto moves = [](int n) {
        bytes b;
        for (int i = 0; i < n; ++i) emit(b, {0x88, 0xC3, 0x88, 0xD9, 0x87, 0xD9});
        return b;
    };
    auto back = [](bytes b) { return emit(b, {0xEB, static_cast<int>(-(b.size() + 2)) & 0xFF}); };
    const bytes long_function =
        back(cat({{0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0x88, 0xC4, 0xCD, 0x21}, moves(40), {0xB4, 0x02, 0xCD, 0x21}}));
    const bytes long_traced = back(cat(
        {{0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2}, moves(20), {0xA1, 0x34, 0x12}, moves(20), {0xB4, 0x02, 0xCD, 0x21}}));
    const std::vector<row> t = {
        {"LongStretchKeyAsFunction", long_function, "", keys(20000, 9) + std::string(1, '\0')},
        {"LongStretchTraceLine", long_traced, "", keys(5000, 10)},
        {"KeysAsPages", pages, "", keys(20000, 7)},
        {"HighKeys",
         {0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0x88, 0xC4, 0xCD, 0x21, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xF0},
         "",
         high},
        {"HighKeysThroughRegisters",
         {0xB4, 0x01, 0xCD, 0x21, 0x88, 0xEF, 0x88, 0xDD, 0x88, 0xCB,
          0x88, 0xC1, 0x88, 0xFA, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xEC},
         "",
         high},
        // read, write it, and run it as a function number: 00h ends
        {"KeyAsFunction",
         {0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0x88, 0xC4, 0xCD, 0x21, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xF0},
         "",
         keys(20000, 1) + std::string(1, '\0')},
        // keys pushed through CL, CH, BL, BH: the states after a read seldom repeat
        {"KeysThroughRegisters",
         {0xB4, 0x01, 0xCD, 0x21, 0x88, 0xEF, 0x88, 0xDD, 0x88, 0xCB,
          0x88, 0xC1, 0x88, 0xFA, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xEC},
         "",
         keys(20000, 2)},
        // a trace line and two writes between reads
        {"TraceBetweenReads",
         {0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0xA1, 0x34, 0x12, 0xB4, 0x02, 0xCD, 0x21, 0xCD, 0x21, 0xEB, 0xEF},
         "",
         keys(5000, 3)},
        {"TwoKeysCarried", carried, "", abcd},
        {"FarToTheNextRead", far, "", keys(3000, 4)},
        {"LongStringBetweenReads", wordy, "", keys(3000, 5)},
        // the key decides the function: 05h, 09h, 4Ch and the rest
        {"KeysAsFunctions",
         {0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC4, 0xB2, '.', 0xCD, 0x21, 0xEB, 0xF4},
         "",
         std::string("\x05\x02\x4C\x09\x07\x05\x02\x02", 8) + std::string(1, '\0')},
    };
    for (const row& r : t) {
        SCOPED_TRACE(r.name);
        run_opts o;
        o.input = r.input;
        o.stop_after = 1 << 20;  // those that never end: the last key for ever
        const result got = agree(r.image, o);
        EXPECT_EQ(got.status, 0);
    }
}

namespace {

// calls calls of function 09h, each from its own offset into a text that
// runs to the end of the image, from skip + 0 .. spread - 1 on: 250 from
// 0 .. 11,999 write a lap of about 3.5 MB in strings of 8 to 20 KB, which
// run on as blocks; 1,000 from 16,500 + 0 .. 2,999 one of about 2.5 MB in
// strings of 1 to 4 KB, which is written again from the image; 300 of
// them one of about 750 KB, which is captured. Gives the image and the
// bytes of one lap.
bytes long_lap(std::string& lap, int calls, int skip, int spread) {
    constexpr int text = 0xB000;  // image offset of the text
    std::vector<bytes> units;
    for (int j = 0; j < calls; ++j) {
        const int dx = 0x100 + text + skip + j * 61 % spread;
        bytes u;
        units.push_back(emit(u, {0xBA, dx & 0xFF, dx >> 8, 0xCD, 0x21}));
    }
    bytes b = ring({0xB4, 0x09}, units, {});
    EXPECT_LE(b.size(), static_cast<std::size_t>(text));
    b.resize(text, 0x90);
    std::string t;
    for (int i = text; i < 0xFFFE; ++i) t += static_cast<char>('a' + i % 23);
    b.insert(b.end(), t.begin(), t.end());
    b.push_back('$');
    lap.clear();
    for (int j = 0; j < calls; ++j) lap += t.substr(static_cast<std::size_t>(skip + j * 61 % spread));
    return b;
}

}  // namespace

// SIGTERM or SIGINT at a random moment of the first 30 ms, while the
// period is searched for, captured or written: what reached standard
// output is always a prefix of the uninterrupted output.
TEST(Engines, SignalDuringLongPeriod_OutputIsAPrefix) {
    if (foreign()) GTEST_SKIP() << "POSIX signals; TAMREL_CMD is set";
    for (const int way : {0, 1, 2}) {
        static const char* const ways[] = {"as blocks", "from the image", "captured"};
        SCOPED_TRACE(ways[way]);
        std::string lap;
        const bytes image = way == 0   ? long_lap(lap, 250, 0, 12000)
                            : way == 1 ? long_lap(lap, 1000, 16500, 3000)
                                       : long_lap(lap, 300, 16500, 3000);
        {
            run_opts o;  // the scan loop writes the lap again and again
            o.stop_after = 2 * lap.size() + 1000;
            const result ref = under("scan", image, o);
            ASSERT_GE(ref.out.size(), o.stop_after);
            ASSERT_TRUE(ref.out.compare(0, lap.size(), lap) == 0);
            ASSERT_TRUE(ref.out.compare(lap.size(), lap.size(), lap) == 0);
        }
        unsigned x = 12345;
        int bad = 0;
        for (int i = 0; i < 40; ++i) {
            x = x * 1103515245u + 12345u;
            const int sig = i % 2 ? SIGINT : SIGTERM;
            const useconds_t wait = x >> 8 & 0x7FFF;  // up to 32 ms
            run_opts o;
            std::thread killer;  // the output is read meanwhile, as fast as it comes
            o.on_output = [&killer, sig, wait](pid_t pid) {
                killer = std::thread([=] {
                    usleep(wait);
                    kill(pid, sig);
                });
            };
            const result r = under("", image, o);
            if (killer.joinable()) killer.join();
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.status, 128 + sig);
            for (std::size_t at = 0; at < r.out.size(); at += lap.size()) {
                const std::size_t n = std::min(lap.size(), r.out.size() - at);
                if (r.out.compare(at, n, lap, 0, n) != 0) {
                    ++bad;
                    break;
                }
            }
        }
        EXPECT_EQ(bad, 0) << "runs of 40 whose output was not a prefix";
    }
}
