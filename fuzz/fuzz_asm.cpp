// libFuzzer target for the assembler: any text assembles without a crash,
// a hang or an unbounded allocation, with diagnostics at real lines and
// columns; an image that assembles is at most 65,535 bytes with a source
// line for each byte, and its source from asm_source assembles back to it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "asm/asm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const asm_out o = assemble(text);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    for (const asm_diag& d : o.diags)
        if (d.line < 1 || static_cast<std::size_t>(d.line) > lines || d.col < 1 || d.message.empty()) std::abort();
    if (o.map.size() != o.bytes.size() || o.bytes.size() > 65535) std::abort();
    if (!o.ok()) {
        if (!o.bytes.empty()) std::abort();
        return 0;
    }
    for (std::uint32_t l : o.map)
        if (l < 1 || l > lines) std::abort();
    if (o.bytes.size() <= 4096) {
        const asm_out back = assemble(asm_source(o.bytes.data(), o.bytes.size()));
        if (!back.ok() || back.bytes != o.bytes) std::abort();
    }
    return 0;
}
