// end: the final message of each termination code, kept as the end's text
// (end_said), then the exit.
#include "machine/end.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

static const char version[] = TAMREL_VERSION;  // from project() in CMakeLists.txt

[[noreturn]] static void exit_process(int status) { std::exit(status); }
static quit_fn quit = exit_process;
static end_hook_fn end_hook;
static int how = term_image;

// The end's message as written, without its newlines.
static char said[160];
static std::size_t said_len;

static void keep(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n && said_len + 1 < sizeof said; ++i)
        if (p[i] != '\n') said[said_len++] = p[i];
    said[said_len] = '\0';
}

int end_how() { return how; }

void end_cause(int code) {
    how = code;
    said_len = 0;
    said[0] = '\0';
}

void end_say(const char* fmt, ...) {
    char t[256];
    std::va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(t, sizeof t, fmt, ap);
    va_end(ap);
    if (n <= 0) return;
    const std::size_t k = static_cast<std::size_t>(n) < sizeof t ? static_cast<std::size_t>(n) : sizeof t - 1;
    con_write(t, k);
    keep(t, k);
}

void end_say_text(const char* cp932) {
    con_text(cp932);
    keep(cp932, std::strlen(cp932));
}

const char* end_said() { return said; }

// The message end writes for code, or nullptr (the banner is written apart).
static const char* message(int code) {
    switch (code) {
    case term_notfound: return "File not found.";
    case term_error: return "Error.";
    case term_sizeover: return "COM file size over(64kB).";
    case term_unparsable: return "Unable to parse.";
    case term_normal: return "Program terminated normally";
    default: return nullptr;
    }
}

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
    if (code != term_quiet) end_cause(code);  // a quiet end has noted its cause
    con_putc('\n');
    if (const char* m = message(code)) end_say("%s\n", m);
    if (code == term_version) {  // Tamrel(仮): the ideograph in CP932
        con_text("Tamrel(\x89\xBC)");
        con_printf(" ver%s\n Copyright (c) 2026 the tamrel authors\n", version);
    }
    con_flush();
    end_exit(0);
}
