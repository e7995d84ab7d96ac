// The driver: command line, loading the COM image, the scan loop, the
// illegal-instruction report and end, the one way out of a run.
#include "tamrel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "x86.h"

static const char version[] = "0.03";

[[noreturn]] static void exit_process(int status) { std::exit(status); }
quit_fn quit = exit_process;

void end(int code) {
    con_putc('\n');
    switch (code) {
    case term_notfound: con_puts("File not found."); break;
    case term_error: con_puts("Error."); break;
    case term_sizeover: con_puts("COM file size over(64kB)."); break;
    case term_unparsable: con_puts("Unable to parse."); break;
    case term_normal: con_puts("Program terminated normally"); break;
    case term_version:  // Tamrel(仮): the ideograph in CP932
        con_text("Tamrel(\x89\xBC)");
        con_printf(" ver%s\n Copyright (c) 2026 the tamrel authors\n", version);
        break;
    default: break;
    }
    con_flush();
    quit(0);
    std::abort();  // quit must not return
}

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

void illegal(int pos) {
    unknown();
    // A position outside the buffer prints as it is, signed.
    if (pos < 0)
        con_printf(" OF: -0x%04x\n", static_cast<unsigned>(-pos));
    else
        con_printf(" OF: 0x%04x\n", static_cast<unsigned>(pos));
    con_printf(" OP: 0x%02x\n", static_cast<unsigned>(fetch(pos)));
}

void scan(int size) {
    int pos = 0;
    while (pos != size) {
        guard(pos);
        const int step = parse(pos);
        if (step == 0) {
            illegal(pos);
            return;
        }
        pos += step;
    }
}

int tamrel(int argc, char** argv) {
    con_init();
    if (argc < 2 || std::strcmp(argv[1], "-v") == 0) end(term_version);
    scan(load(argv[1]));
    con_flush();
    return 0;
}
