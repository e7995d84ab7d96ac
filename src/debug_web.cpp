// The page's debugger, in the run's Web Worker: the traced loop run a few
// instructions at a time (web/debug_worker.js calls these), its lines kept
// until the worker takes them, and the listing in pieces.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console.h"
#include "end.h"
#include "listing.h"
#include "machine.h"
#include "tamrel.h"
#include "trace.h"

static std::string fresh;  // lines not yet taken by the worker
static std::string text;   // the last piece of the listing
static int image;          // the image's size

static void keep(const char* p, std::size_t n) { fresh.append(p, n); }

// The worker's side (web/debug_worker.js): the run is about to end, with
// its last lines written; it reads them and the state before the exit.
EM_JS(void, web_dbg_end, (), { tamrel_dbg_end(); });

static quit_fn plain;

[[noreturn]] static void last(int status) {
    web_dbg_end();
    plain(status);
    std::abort();  // quit does not return
}

extern "C" {

// Loads the program the worker wrote to /prog.com and stops before its
// first instruction; gives the image size. A file that cannot be loaded
// ends the run as on the command line.
EMSCRIPTEN_KEEPALIVE int dbg_begin() {
    con_init();
    plain = quit;
    quit = last;
    const int size = load("/prog.com");
    fresh.reserve(1 << 19);
    trace_sink(keep);
    image = size;
    trace_start(size);
    list_start(size);
    return size;
}

// Runs up to n instructions (trace.h), stopping after an INT 21h call too
// when dos is set, and at a breakpoint at the first instruction when more
// is (a run cut in pieces goes on); what the program wrote goes out. Gives
// why it stopped: "count", "break" or "dos". The end of the image and the
// illegal-instruction report end the run here, as the driver does after
// its engine.
EMSCRIPTEN_KEEPALIVE const char* dbg_step(int n, int dos, int more) {
    const int why = trace_step(n, (dos ? step_dos : 0) | (more ? step_more : 0));
    con_flush();
    switch (why) {
    case stop_count: return "count";
    case stop_break: return "break";
    case stop_dos: return "dos";
    default: quit(0); std::abort();  // quit does not return
    }
}

EMSCRIPTEN_KEEPALIVE int dbg_at() { return trace_at(); }
EMSCRIPTEN_KEEPALIVE const std::uint16_t* dbg_regs() { return reg.data(); }
EMSCRIPTEN_KEEPALIVE void dbg_break(int pos, int on) { trace_break(pos, on != 0); }
EMSCRIPTEN_KEEPALIVE void dbg_nobreaks() { trace_nobreaks(); }

// The lines written since they were last taken: the worker reads them
// from dbg_lines and then calls dbg_taken.
EMSCRIPTEN_KEEPALIVE const char* dbg_lines() { return fresh.data(); }
EMSCRIPTEN_KEEPALIVE int dbg_lines_size() { return static_cast<int>(fresh.size()); }
EMSCRIPTEN_KEEPALIVE void dbg_taken() { fresh.clear(); }

// Makes pos a listed instruction start: 1 when the listing changed.
EMSCRIPTEN_KEEPALIVE int dbg_list_at(int pos) { return list_at(pos) ? 1 : 0; }

// Up to count listed lines from image offset from, one text: each line
// and a newline. Gives the offset after the last line given, or -1 when
// the listing has no more.
EMSCRIPTEN_KEEPALIVE int dbg_list(int from, int count) {
    text.clear();
    if (image == 0) return -1;  // an empty image lists nothing
    int p = list_next(from);
    for (int i = 0; i < count && p >= 0; ++i, p = list_next(p + 1)) {
        char l[128];
        text.append(l, static_cast<std::size_t>(list_line(l, sizeof l, p)));
        text += '\n';
    }
    return p;
}
EMSCRIPTEN_KEEPALIVE const char* dbg_list_text() { return text.data(); }
EMSCRIPTEN_KEEPALIVE int dbg_list_size() { return static_cast<int>(text.size()); }

}  // extern "C"
