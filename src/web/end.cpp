// How the run ended, in the page's words and in an exercise's: the worker
// (web/worker.js) reads both at the exit; the page's status line shows the
// first, a host is told the second.
#include "machine/end.h"

#include <emscripten.h>

#include "check/end.h"
#include "console/cp932.h"

// The message tamrel wrote at its end, its lines on one line, as UTF-8;
// the ends with none have words of their own.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_end() {
    static char text[256];
    switch (end_how()) {
    case term_version: return "tamrel's banner";
    case term_image: return "ended at the image's end";
    default: break;
    }
    const char* said = end_said();
    if (!*said) return "ended";
    text[cp932_utf8(said, text, sizeof text - 1)] = '\0';
    return text;
}

// How a run ended, in the names a test gives its end: web/worker.js posts
// it with the run's exit. The ends no test names have names of their own.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_end_kind() {
    switch (end_how()) {
    case term_normal: return end_name(end_terminated);
    case term_int3: return end_name(end_breakpoint);
    case term_illegal: return end_name(end_illegal);
    case term_endless: return end_name(end_endless);
    case term_image: return end_name(end_image);
    case term_sizeover: return end_name(end_notcom);
    case term_version: return "banner";
    default: return "error";  // tamrel's own error: no program was run
    }
}
