// Programs shared by the I/O, signal and Windows pipe tests: three that
// run for ever, for the tests of output that must reach a reader soon and
// of a reader that goes away, and one that reads a key first; and the
// made-up keys the I/O, signal and engine tests give them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writers {

using bytes = std::vector<std::uint8_t>;

// Writes "A", then calls the unsupported function 4Ch for ever: nothing
// more is ever written.
inline const bytes a_then_4c = {
    0xB2, 'A',   // MOV DL, 'A'
    0xB4, 0x02,  // MOV AH, 02h
    0xCD, 0x21,  // INT 21h     write "A"
    0xB4, 0x4C,  // MOV AH, 4Ch
    0xCD, 0x21,  // INT 21h     does nothing
    0xEB, 0xFC,  // JMP 0008
};

// Writes "Loop\n" with 09h for ever.
inline const bytes loop_lines = {
    0xB4, 0x09,        // MOV AH, 09h
    0xBA, 0x09, 0x01,  // MOV DX, 0109h
    0xCD, 0x21,        // INT 21h
    0xEB, 0xFC,        // JMP 0005
    'L',  'o',  'o',  'p', '\n', '$',
};

// The first n bytes that loop_lines writes.
inline std::string loop_output(std::size_t n) {
    std::string s;
    while (s.size() < n) s += "Loop\n";
    s.resize(n);
    return s;
}

// About 10,000 instructions per byte written, for ever: 80 blocks of 122
// NOPs, each followed by JMP +2 over its rung; then 02h of "w" and a jump
// to the last rung; each rung jumps to the one before, the first to 0000.
inline bytes slow_writer() {
    bytes b;
    for (int i = 0; i < 80; ++i) {
        b.insert(b.end(), 122, 0x90);                            // NOP x 122
        b.insert(b.end(), {0xEB, 0x02});                         // JMP over the rung
        b.insert(b.end(), {0xEB, i == 0 ? std::uint8_t{0x82}     // rung: JMP 0000
                                        : std::uint8_t{0x80}});  // rung: JMP to the rung before
    }
    const int last_rung = static_cast<int>(b.size()) - 2;
    b.insert(b.end(), {0xB4, 0x02, 0xB2, 'w', 0xCD, 0x21});  // MOV AH,02; MOV DL,'w'; INT 21h
    const int here = static_cast<int>(b.size()) + 2;
    b.insert(b.end(), {0xEB, static_cast<std::uint8_t>(last_rung - here)});  // JMP to the last rung
    return b;
}

// Reads one key (08h) and writes it, then ends as the tail bytes say.
inline bytes one_key_then(const bytes& tail) {
    bytes b = {
        0xB4, 0x08,  // MOV AH, 08h
        0xCD, 0x21,  // INT 21h     AX := key
        0x88, 0xC2,  // MOV DL, AL
        0xB4, 0x02,  // MOV AH, 02h
        0xCD, 0x21,  // INT 21h     write it
    };
    b.reserve(b.size() + tail.size());  // (g++ 12 warns wrongly of bounds without it)
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// n bytes, each pick(r) of the next number r of a fixed sequence from
// seed (an LCG's high 16 bits): keys that are not all alike, the same on
// every run.
template <class F>
std::string drawn(std::size_t n, std::uint32_t seed, F pick) {
    std::string s;
    for (std::uint32_t x = seed; s.size() < n;) {
        x = x * 1103515245u + 12345u;
        s += pick(x >> 16);
    }
    return s;
}

}  // namespace writers
