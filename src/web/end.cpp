// How the run ended, in the page's words: the worker (web/worker.js) reads
// the text at the exit and the page's status line shows it.
#include "machine/end.h"

#include <emscripten.h>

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
