// The driver: command line, loading the COM image, and the engine that
// runs it (TAMREL_ENGINE=scan picks the reference scan loop; blocks and
// hops pick a mode of the translating engine, for diagnosis).
#include "app/tamrel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "engine/engine.h"
#include "machine/end.h"
#include "machine/x86.h"
#include "text/trace.h"

int load(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) end(term_notfound);
    const std::size_t n = std::fread(filebuf.data(), 1, filebuf.size(), f);
    // fopen opens a directory on POSIX; its first read fails.
    const bool unreadable = n == 0 && std::ferror(f);
    // Closed before any end: where the exit is replaced (tests, fuzzing)
    // the process goes on, and must not keep the file open.
    std::fclose(f);
    if (unreadable) end(term_notfound);
    if (n > 0xFFFF) end(term_sizeover);
    return static_cast<int>(n);
}

int tamrel(int argc, char** argv) {
    con_init();
    if (argc < 2 || std::strcmp(argv[1], "-v") == 0) end(term_version);
    const int size = load(argv[1]);
    // TAMREL_TRACE=FILE: the traced reference engine, whatever TAMREL_ENGINE
    // says. Opened after the load, and never on the program itself.
    const char* t = std::getenv("TAMREL_TRACE");
    const bool traced = t && *t;
    // TAMREL_TRACE_MAX=BYTES: the trace's bound (0: none), checked before
    // the file is made.
    if (const char* m = std::getenv("TAMREL_TRACE_MAX"); traced && m && *m) {
        char* e;
        errno = 0;
        const unsigned long long v = std::strtoull(m, &e, 10);
        if (*e || errno || *m < '0' || *m > '9') {
            con_error("tamrel: TAMREL_TRACE_MAX must be a number of bytes (0 for no bound): %s\n", m);
            return 1;
        }
        trace_limit(v);
    }
    if (traced && !trace_open(t, argv[1])) return 1;
    const char* e = std::getenv("TAMREL_ENGINE");
    if (traced)
        trace_scan(size);
    else if (e && std::strcmp(e, "scan") == 0)
        scan(size);
    else if (e && std::strcmp(e, "blocks") == 0)
        translate(size, mode_blocks);
    else if (e && std::strcmp(e, "hops") == 0)
        translate(size, mode_hops);
    else
        translate(size);
    con_flush();
    return 0;
}
