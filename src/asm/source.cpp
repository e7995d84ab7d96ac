// An image written back as source: its instructions as the debugger lists
// them, db lines where its bytes are no instruction NASM writes back the
// same; and the one spelling of a db line.
#include <algorithm>
#include <cstdio>

#include "asm/internal.h"
#include "machine/machine.h"  // the register codes
#include "text/disasm.h"

namespace assembler {

void db_text(std::string& out, std::span<const std::uint8_t> bytes, spelling how) {
    out += "db ";
    char x[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned v = bytes[i];
        if (how == spelling::source)
            std::snprintf(x, sizeof x, i ? ",0x%x" : "0x%x", v);
        else
            std::snprintf(x, sizeof x, v >= 0xA0 ? "%s0%02Xh" : "%s%02Xh", i ? ", " : "", v);
        out += x;
    }
}

namespace {

// The byte at pos of image, 0 beyond it.
int byte_at(std::span<const std::uint8_t> image, int pos) {
    return static_cast<unsigned>(pos) < image.size() ? image[static_cast<unsigned>(pos)] : 0;
}

// Whether NASM writes the text disasm gives for the instruction at pos back
// as the bytes tamrel takes for it; where it does not, they are written
// with db. A memory form with a displacement is not: tamrel takes two
// bytes and runs the displacement as the next instruction, which the
// listing shows as its own line. tests/asm_test.cpp (asm_round_trip) and
// tests/asm_nasm_test.cpp hold it to the encoder and to NASM.
bool writes_back(std::span<const std::uint8_t> image, int pos, const insn& in) {
    if (!in.known || in.more || static_cast<std::size_t>(pos + in.len) > image.size()) return false;
    const int op = byte_at(image, pos), m = byte_at(image, pos + 1);
    switch (op) {
    case 0x8B: return (m & 0xC7) == 6 && m != 6;                          // only mov r16,[addr] is 8B
    case 0x87: return m < 0xC0 || ((m & 7) != AX && (m >> 3 & 7) != AX);  // else NASM writes 90+r
    default: return true;
    }
}

// A db line of the source, with a note after it.
void db_line(std::string& src, std::span<const std::uint8_t> bytes, const char* note) {
    src += "        ";
    db_text(src, bytes, spelling::source);
    if (note) {
        src += "  ; ";
        src += note;
    }
    src += '\n';
}

}  // namespace

}  // namespace assembler

std::string asm_source(const std::uint8_t* image, std::size_t size) {
    using assembler::db_line;
    const std::span<const std::uint8_t> bytes(image, std::min<std::size_t>(size, assembler::image_max));
    std::string src = "        cpu 8086\n        bits 16\n        org 100h\n";
    const int n = static_cast<int>(bytes.size());
    for (int pos = 0; pos < n;) {
        const insn in = disasm(bytes, pos);
        if (assembler::writes_back(bytes, pos, in)) {
            src += "        ";
            src += in.text;
            src += '\n';
        } else if (in.known && pos + in.len <= n) {
            db_line(src, bytes.subspan(static_cast<std::size_t>(pos), static_cast<std::size_t>(in.len)), in.text);
        } else {
            db_line(src, bytes.subspan(static_cast<std::size_t>(pos), 1), nullptr);
            pos += 1;
            continue;
        }
        pos += in.len;
    }
    return src;
}
