// end: the final message of each termination code, then the exit.
#include "machine/end.h"

#include <cstdlib>

#include "console/console.h"

static const char version[] = TAMREL_VERSION;  // from project() in CMakeLists.txt

[[noreturn]] static void exit_process(int status) { std::exit(status); }
static quit_fn quit = exit_process;
static end_hook_fn end_hook;
term_how how_ended;

quit_fn end_quit(quit_fn f) {
    const quit_fn was = quit;
    quit = f;
    return was;
}

void end_watch(end_hook_fn f) { end_hook = f; }

void end_exit(int status) {
    quit(status);
    std::abort();  // quit must not return
}

void end(int code) {
    if (end_hook) end_hook(code);
    if (code != term_quiet) how_ended.code = code;  // a quiet end has noted its cause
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
    end_exit(0);
}
