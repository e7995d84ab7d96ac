// The assembler in the page's own thread (web/source.js calls it): a source
// in, the image, its source map and the diagnostics out, in buffers the
// page reads; and an image as the source that assembles back to it.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "asm/asm.h"

static std::string in;    // the source (or image) the page writes
static std::string text;  // the diagnostics, or a disassembly
static asm_out last;

extern "C" {

// Room for n bytes of input: the page writes the UTF-8 source (or an
// image) there, then calls asm_go (or asm_dis).
EMSCRIPTEN_KEEPALIVE char* asm_in(int n) {
    in.assign(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    return in.data();
}

// Assembles the input: gives the image size. The diagnostics are one line
// each in asm_text: line, column (of the UTF-8 bytes), E or W, the message.
EMSCRIPTEN_KEEPALIVE int asm_go() {
    last = assemble(in);
    text.clear();
    for (const asm_diag& d : last.diags) {
        char h[40];
        std::snprintf(h, sizeof h, "%d\t%d\t%c\t", d.line, d.col, d.error ? 'E' : 'W');
        text += h;
        for (const char c : d.message) text += c == '\n' ? ' ' : c;
        text += '\n';
    }
    return static_cast<int>(last.bytes.size());
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* asm_bytes() { return last.bytes.data(); }
EMSCRIPTEN_KEEPALIVE const std::uint32_t* asm_map() { return last.map.data(); }
EMSCRIPTEN_KEEPALIVE int asm_map_size() { return static_cast<int>(last.map.size()); }

// The input as an image: its source, in asm_text.
EMSCRIPTEN_KEEPALIVE void asm_dis() { text = asm_source(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()); }

EMSCRIPTEN_KEEPALIVE const char* asm_text() { return text.data(); }
EMSCRIPTEN_KEEPALIVE int asm_text_size() { return static_cast<int>(text.size()); }

}  // extern "C"
