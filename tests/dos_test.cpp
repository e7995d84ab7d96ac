// Unit tests of the INT 21h functions and of end's termination codes.
#include "machine/dos.h"

#include <string>
#include <vector>

#include "expected.h"
#include "harness.h"

TEST_F(machine, Dos_Terminate_WhateverAL) {
    // AL is set to FFh so that the run ends only if the function is picked by AH alone, here 00h.
    reg[AX] = 0x00FF;
    EXPECT_EQ(ends([] { msdos_api(); }), normal);
}

TEST_F(machine, Dos_KeyReads_PutKeyInAX) {
    struct row {
        int ax, key;
        unsigned want;
        const char* shown;
    };
    // AX holds the function in AH and a marker in AL. A key replaces the whole register: 0x0177
    // with key 0x41 gives 0x0041, so AH is cleared too. A key of -1 stands for the end of input,
    // which must leave all of AX as it was, 0x0177.
    for (const row r :
         {row{0x0177, 0x41, 0x0041, "A"}, row{0x0877, 0x41, 0x0041, ""}, row{0x01AA, 0xFF, 0x00FF, "\xFF"},
          row{0x0800, 0xFF, 0x00FF, ""}, row{0x0177, -1, 0x0177, ""}, row{0x0877, -1, 0x0877, ""},
          row{0x0100, 0x0D, 0x000D, "\r"}, row{0x0100, 0x00, 0x0000, "\0"}}) {
        SCOPED_TRACE(r.ax);
        // gtest runs SetUp once per test, so each row calls it again; out() is compared with the
        // text of one row alone.
        SetUp();
        reg = {static_cast<std::uint16_t>(r.ax), 2, 3, 4, 5, 6, 7, 8};
        if (r.key >= 0) keyq.push_back(r.key);
        msdos_api();
        EXPECT_EQ(reg[AX], r.want);
        EXPECT_EQ(reg[DX], 3);  // nothing else changes
        EXPECT_EQ(reg[DI], 8);
        // The length is given because the echo of key 0x00 is a NUL, which would otherwise end the
        // string at once. It is 1 only for function 01h with a key: 0x0177 >> 8 is 1, 0x0877 >> 8
        // is 8.
        EXPECT_EQ(out(), std::string(r.shown, (r.ax >> 8) == 1 && r.key >= 0 ? 1 : 0));
    }
}

TEST_F(machine, Dos_KeyRead_OneFunctionPerCall) {
    // A key of 0x00 puts AH = 0, but the call is over: no terminate.
    reg[AX] = 0x0800;
    keyq = {0x00};
    msdos_api();
    EXPECT_EQ(reg[AX], 0);
    EXPECT_EQ(out(), "");
}

TEST_F(machine, Dos_WriteChar_DLOnly) {
    // 0x1241 prints 41h, so DH plays no part; '$' is an ordinary character here, unlike in
    // function 09h.
    for (auto [dx, want] : std::vector<std::pair<int, std::string>>{
             {0x1241, "A"}, {0x000A, "\n"}, {0x0024, "$"}, {0xFF00, std::string(1, '\0')}}) {
        SetUp();
        reg[AX] = 0x0200;
        reg[DX] = static_cast<std::uint16_t>(dx);
        msdos_api();
        EXPECT_EQ(out(), want);
        EXPECT_EQ(reg[AX], 0x0200);
    }
}

TEST_F(machine, Dos_Printer_WriteFault) {
    reg[AX] = 0x0541;
    reg[DX] = 0x0041;
    msdos_api();
    EXPECT_EQ(out(), "Write fault error writing device PRN\n");
    EXPECT_EQ(reg[AX], 0x0541);
    EXPECT_EQ(reg[DX], 0x0041);
}

TEST_F(machine, Dos_WriteString_Cases) {
    struct row {
        const char* name;
        // DX is a program address, 0x100 above the image offset: DX 0x0105 reads from offset 5,
        // and 0x00FF would be offset -1, which prints nothing.
        int at;  // image offset of the bytes
        std::vector<int> bytes;
        int dx;
        std::string want;
    };
    const std::vector<row> rows = {
        {"empty", 0, {'$'}, 0x100, ""},
        {"Hi!", 5, {0x48, 0x69, 0x21, 0x24}, 0x0105, "Hi!"},
        {"raw bytes", 0, {0x80, 0xFF, 0x00, 0x0D, 0x0A, '$'}, 0x100, std::string("\x80\xFF\0\r\n", 5)},
        {"CP932 text", 0, {0x89, 0xBC, '$'}, 0x100, "\x89\xBC"},
        {"DX below 0x100", 0, {'A', '$'}, 0x00FF, ""},
        {"DX zero", 0, {'A', '$'}, 0x0000, ""},
        {"runs into the last 256 bytes", 0xFEFE, {'a', 'b', 'c', '$'}, 0xFFFE, "abc"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        int at = r.at;
        for (int b : r.bytes) filebuf[static_cast<unsigned>(at++)] = static_cast<std::uint8_t>(b);
        reg[AX] = 0x0900;
        reg[DX] = static_cast<std::uint16_t>(r.dx);
        msdos_api();
        EXPECT_EQ(out(), r.want);
        EXPECT_EQ(reg[AX], 0x0900);
        EXPECT_EQ(reg[DX], r.dx);
    }
}

TEST_F(machine, Dos_WriteString_NoDollar_StopsAtBufferEnd) {
    // With no '$' anywhere, only the end of the buffer can stop the write.
    filebuf.fill('x');
    reg[AX] = 0x0900;
    reg[DX] = 0xFFF0;  // image offset 0xFEF0: 0x110 bytes to the end
    msdos_api();
    EXPECT_EQ(out(), std::string(0x110, 'x'));
}

TEST_F(machine, Dos_OtherFunctions_DoNothing) {
    for (int ah : {0x03, 0x04, 0x06, 0x07, 0x0A, 0x4C, 0xFF}) {
        SCOPED_TRACE(ah);
        SetUp();
        // DL is 'A' and DX points into the image at 0x41, so a function wrongly taken for a write
        // has something to print.
        reg = {static_cast<std::uint16_t>(ah << 8 | 0x41), 2, 0x0141, 4, 5, 6, 7, 8};
        const auto before = reg;
        keyq = {0x41};
        msdos_api();
        EXPECT_EQ(reg, before);
        EXPECT_EQ(out(), "");
        EXPECT_EQ(keyq.size(), 1u);  // no key was taken
    }
}

TEST_F(machine, Dos_ThroughInt21_StepTwo) {
    reg[AX] = 0x0200;
    reg[DX] = 'Z';
    put(0, {0xCD, 0x21});
    EXPECT_EQ(parse(0), 2);
    EXPECT_EQ(out(), "Z");
}

TEST_F(machine, End_EachCode) {
    struct row {
        int code;
        std::string want;
    };
    const std::vector<row> rows = {
        {term_notfound, notfound},
        {term_error, "\nError.\n"},
        {term_sizeover, sizeover},
        {term_unparsable, "\nUnable to parse.\n"},
        {term_normal, normal},
        {term_version, banner},
        {term_quiet, "\n"},
        {6, "\n"},
        {-7, "\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        SetUp();
        EXPECT_EQ(ends([&] { end(r.code); }), r.want);
    }
}

TEST_F(machine, End_FollowsEarlierOutput) {
    con_write("Hello", 5);
    EXPECT_EQ(ends([] { end(term_normal); }), "Hello" + normal);
}
