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

// A message or name as one field: no tab or newline.
static void field(const std::string& s) {
    for (const char c : s) text += c == '\n' || c == '\t' ? ' ' : c;
}

// Assembles the input: gives the image size. The diagnostics are one line
// each in asm_text: line, column (of the UTF-8 bytes), E or W, the message;
// then for each fix FIX, its range (line, column, end line, end column),
// its name and its text, where a newline is \n, a tab \t, a backslash \\.
EMSCRIPTEN_KEEPALIVE int asm_go() {
    last = assemble(in);
    text.clear();
    for (const asm_diag& d : last.diags) {
        char h[64];
        std::snprintf(h, sizeof h, "%d\t%d\t%c\t", d.line, d.col, d.error ? 'E' : 'W');
        text += h;
        field(d.message);
        for (const asm_fix& f : d.fixes) {
            std::snprintf(h, sizeof h, "\tFIX\t%d\t%d\t%d\t%d\t", f.line, f.col, f.end_line, f.end_col);
            text += h;
            field(f.name);
            text += '\t';
            for (const char c : f.text) {
                if (c == '\n')
                    text += "\\n";
                else if (c == '\t')
                    text += "\\t";
                else if (c == '\\')
                    text += "\\\\";
                else
                    text += c;
            }
        }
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
