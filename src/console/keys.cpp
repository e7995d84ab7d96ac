// The escape-sequence table: CSI (Esc [) and SS3 (Esc O) forms of xterm,
// the VT220 and rxvt forms, and the Linux console's F1-F5.
#include "console/keys.h"

#include <cstring>

namespace {

struct seq {
    const char* s;  // the bytes after the Esc
    unsigned char scan;
};

// clang-format off
constexpr seq table[] = {
    {"[A", 0x48}, {"OA", 0x48},                                       // Up
    {"[B", 0x50}, {"OB", 0x50},                                       // Down
    {"[D", 0x4B}, {"OD", 0x4B},                                       // Left
    {"[C", 0x4D}, {"OC", 0x4D},                                       // Right
    {"[H", 0x47}, {"OH", 0x47}, {"[1~", 0x47}, {"[7~", 0x47},         // Home
    {"[F", 0x4F}, {"OF", 0x4F}, {"[4~", 0x4F}, {"[8~", 0x4F},         // End
    {"[5~", 0x49},                                                    // PgUp
    {"[6~", 0x51},                                                    // PgDn
    {"[2~", 0x52},                                                    // Ins
    {"[3~", 0x53},                                                    // Del
    {"OP", 0x3B}, {"[11~", 0x3B}, {"[[A", 0x3B}, {"[P", 0x3B},        // F1
    {"OQ", 0x3C}, {"[12~", 0x3C}, {"[[B", 0x3C}, {"[Q", 0x3C},        // F2
    {"OR", 0x3D}, {"[13~", 0x3D}, {"[[C", 0x3D}, {"[R", 0x3D},        // F3
    {"OS", 0x3E}, {"[14~", 0x3E}, {"[[D", 0x3E}, {"[S", 0x3E},        // F4
    {"[15~", 0x3F}, {"[[E", 0x3F},                                    // F5
    {"[17~", 0x40},                                                   // F6
    {"[18~", 0x41},                                                   // F7
    {"[19~", 0x42},                                                   // F8
    {"[20~", 0x43},                                                   // F9
    {"[21~", 0x44},                                                   // F10
    {"[23~", 0x85},                                                   // F11
    {"[24~", 0x86},                                                   // F12
};
// clang-format on

constexpr int longest = 16;  // longer is no key's sequence

int lookup(const unsigned char* s, int n) {
    for (const seq& e : table)
        if (std::strlen(e.s) == static_cast<std::size_t>(n) && std::memcmp(e.s, s, static_cast<std::size_t>(n)) == 0)
            return e.scan;
    return key_unknown;
}

}  // namespace

// A sequence is the introducer ([ or O), parameter and intermediate bytes
// (0x20-0x3F), and one final byte (0x40-0x7E). The Linux console's
// "[[" takes one more byte.
int key_scan(const unsigned char* s, int n) {
    if (n <= 0) return key_partial;
    if (s[0] != '[' && s[0] != 'O') return key_plain;
    if (n > longest) return key_unknown;
    if (n >= 2 && s[0] == '[' && s[1] == '[') return n == 2 ? key_partial : n == 3 ? lookup(s, n) : key_unknown;
    for (int i = 1; i < n; ++i) {
        const unsigned char c = s[i];
        if (c >= 0x40 && c <= 0x7E) return i == n - 1 ? lookup(s, n) : key_unknown;
        if (c < 0x20 || c > 0x3F) return key_unknown;
    }
    return key_partial;
}
