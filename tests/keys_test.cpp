// The terminal key table: each escape sequence a terminal sends for a key
// without a character, the DOS scan code it gives, and what is not a key.
#include "console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs key_scan on the bytes of s. The length goes with the pointer, so an empty string is a valid
// call with length 0, and the cast hands over bytes above 0x7F as 128 to 255 even where char is
// signed.
int scan(const std::string& s) {
    return key_scan(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
}

struct row {
    const char* name;
    std::string seq;  // the bytes after the Esc
    // Either a scan code or one of key_partial, key_plain and key_unknown; the tests can tell
    // these apart only while no marker equals a scan code in use.
    int want;
};

// The DOS scan codes, written down apart from the table in src/console/keys.cpp.
const std::vector<row> known = {
    {"Up CSI", "[A", 0x48},     {"Up SS3", "OA", 0x48},     {"Down CSI", "[B", 0x50},    {"Down SS3", "OB", 0x50},
    {"Left CSI", "[D", 0x4B},   {"Left SS3", "OD", 0x4B},   {"Right CSI", "[C", 0x4D},   {"Right SS3", "OC", 0x4D},
    {"Home CSI", "[H", 0x47},   {"Home SS3", "OH", 0x47},   {"Home VT220", "[1~", 0x47}, {"Home rxvt", "[7~", 0x47},
    {"End CSI", "[F", 0x4F},    {"End SS3", "OF", 0x4F},    {"End VT220", "[4~", 0x4F},  {"End rxvt", "[8~", 0x4F},
    {"PgUp", "[5~", 0x49},      {"PgDn", "[6~", 0x51},      {"Ins", "[2~", 0x52},        {"Del", "[3~", 0x53},
    {"F1 SS3", "OP", 0x3B},     {"F2 SS3", "OQ", 0x3C},     {"F3 SS3", "OR", 0x3D},      {"F4 SS3", "OS", 0x3E},
    {"F1 VT220", "[11~", 0x3B}, {"F2 VT220", "[12~", 0x3C}, {"F3 VT220", "[13~", 0x3D},  {"F4 VT220", "[14~", 0x3E},
    {"F1 CSI", "[P", 0x3B},     {"F2 CSI", "[Q", 0x3C},     {"F3 CSI", "[R", 0x3D},      {"F4 CSI", "[S", 0x3E},
    {"F1 Linux", "[[A", 0x3B},  {"F2 Linux", "[[B", 0x3C},  {"F3 Linux", "[[C", 0x3D},   {"F4 Linux", "[[D", 0x3E},
    {"F5 Linux", "[[E", 0x3F},  {"F5", "[15~", 0x3F},       {"F6", "[17~", 0x40},        {"F7", "[18~", 0x41},
    {"F8", "[19~", 0x42},       {"F9", "[20~", 0x43},       {"F10", "[21~", 0x44},       {"F11", "[23~", 0x85},
    {"F12", "[24~", 0x86},
};

}  // namespace

TEST(Keys, Table_EverySequenceGivesItsScanCode) {
    for (const row& r : known) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(scan(r.seq), r.want);
    }
}

// For "[15~" the starts are "[", "[1" and "[15", and each must ask for more bytes. So no entry in
// known may be the start of another, or this test and the one above would contradict each other.
TEST(Keys, Table_EveryStartOfASequenceReadsOn) {
    // Zero bytes means that only the Esc has come so far, which may still grow into a sequence.
    EXPECT_EQ(scan(""), key_partial);
    for (const row& r : known) {
        // Stops one byte short of the full sequence, which gives a scan code instead; length 0 is
        // checked above.
        for (std::size_t n = 1; n < r.seq.size(); ++n) {
            SCOPED_TRACE(testing::Message() << r.name << " cut to " << n);
            EXPECT_EQ(scan(r.seq.substr(0, n)), key_partial);
        }
    }
}

// A first byte that cannot open a sequence gives key_plain, so Esc and that byte stay two keys.
// After "[" or "O", a sequence that ends without a known key, or is broken, gives key_unknown.
// Unfinished parameters stay key_partial up to 16 bytes, the "[" included; the 17th gives
// key_unknown, so endless input cannot keep the reader waiting.
TEST(Keys, Table_OtherBytes) {
    const std::vector<row> rows = {
        {"Alt+x: no sequence", "x", key_plain},
        {"Esc Esc", "\x1B", key_plain},
        {"Esc Backspace", "\x7F", key_plain},
        {"Esc Enter", "\r", key_plain},
        {"Ctrl+Up", "[1;5A", key_unknown},
        {"Shift+F1 SS3 with modifier", "O2P", key_unknown},
        {"Shift+Tab", "[Z", key_unknown},
        {"keypad 5", "[E", key_unknown},
        {"no such number", "[99~", key_unknown},
        {"Shift+F5", "[15;2~", key_unknown},
        {"SS3 keypad Enter", "OM", key_unknown},
        {"Linux console, no such F key", "[[Z", key_unknown},
        {"a control byte inside", "[1\x01", key_unknown},
        {"Esc inside", "[\x1B", key_unknown},
        {"bytes past the final one", "[A5", key_unknown},
        {"Linux form, one byte too many", "[[AB", key_unknown},
        {"parameters without end, 16 bytes", "[111111111111111", key_partial},
        {"parameters without end, 17 bytes", "[1111111111111111", key_unknown},
        {"a long parameter list still ends", "[1;2;3;4;5;6;7~", key_unknown},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(scan(r.seq), r.want);
    }
}
