// The console in a browser: the run goes in a Web Worker (web/worker.js),
// which owns the functions called here. Output goes to the worker, which
// posts it to the page in chunks; a key read that finds no key waiting
// unwinds the run (Asyncify) until the page sends one. There are no
// signals and no flush timer: the buffer goes out when it fills, before
// each key read and at the end.
#include "console/web.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/keys.h"
#include "console/sys.h"

// The worker's side, defined in web/worker.js; own says whose the bytes
// are (web/protocol.js names the same values): tamrel's own texts, which
// the page shows as CP932 whatever code page it shows the program's bytes
// in, or standard error's.
enum : int { own_program = 0, own_tamrel = 1, own_error = 2 };
EM_JS(void, web_write, (const char* p, std::size_t n, int own), { tamrel_write(p, n, own); });
EM_JS(int, web_input, (), { return tamrel_has_input(); });
EM_JS(long, web_read, (unsigned char* p, std::size_t n), { return tamrel_read(p, n); });
// The terminal's bytes, as the page's terminal sent them for its keys: the
// next one waiting, or -2 when none is waiting yet; the next one of the
// same key's bytes, or -1.
EM_JS(int, web_key_now, (), { return tamrel_key_now(); });
EM_JS(int, web_key_soon, (), { return tamrel_key_soon(); });
// Waits for the terminal's next byte (or -1: the run is being stopped).
EM_ASYNC_JS(int, web_key_wait, (), { return await tamrel_key_wait(); });
EM_JS(void, web_exit, (int status), { tamrel_exit(status); });
// Where the next byte of the input text is read, and a move of it.
EM_JS(double, web_tell, (), { return tamrel_tell(); });
EM_JS(void, web_seek, (double at), { tamrel_seek(at); });
// Tells the page the run will never write or read again, then waits
// without using the processor until the page ends the worker.
EM_ASYNC_JS(void, web_idle, (), { await tamrel_idle(); });

// Not a terminal, so no flush at each newline; the texts come through
// sys_wide, so the page knows them from the program's bytes.
void sys_hold() {}  // no signals in a worker
sys_out sys_init() { return {false, text_wide}; }

void sys_timer(bool) {}

bool web_mute;

long sys_write(const char* p, std::size_t n) {
    if (!web_mute) web_write(p, n, own_program);
    return static_cast<long>(n);
}

long sys_read(unsigned char* p, std::size_t n) { return web_read(p, n); }

// The page has no files: the debugger takes the trace's lines itself.
long sys_write_to(int, const char*, std::size_t n) { return static_cast<long>(n); }
int sys_create(const char*, const char*) {
    errno = ENOSYS;
    return -1;
}
void sys_close(int) {}

// The page's keys unless it gave the run an input text.
bool sys_stdin_tty() { return web_input() == 0; }

static int first_byte() {
    const int b = web_key_now();
    return b == -2 ? web_key_wait() : b;
}

// The keys a debug run has taken, in order, each with the scan code it
// left for the next read: after a step back, the ones past the position
// are taken again before any new key.
struct taken_key {
    int code, queued;
};
static std::vector<taken_key> journal;
static std::size_t taken;

std::size_t web_keys_taken() { return taken; }
void web_keys_back(std::size_t n) { taken = n < journal.size() ? n : journal.size(); }

// Keys come as a terminal's bytes, read as on a POSIX terminal.
int sys_tty_key(int& queued) {
    if (taken < journal.size()) {
        queued = journal[taken].queued;
        return journal[taken++].code;
    }
    const int c = key_read([] { return first_byte(); }, [] { return web_key_soon(); }, queued);
    if (c < 0) return c;
    journal.push_back({c, queued});
    ++taken;
    return c;
}

void sys_wide(const char* cp932) { web_write(cp932, std::strlen(cp932), own_tamrel); }

std::int64_t sys_tell() { return static_cast<std::int64_t>(web_tell()); }
void sys_last() {}
void sys_stop() {}
void sys_go() {}
void sys_seek_to(std::int64_t at) { web_seek(static_cast<double>(at)); }
void sys_restore() {}
bool sys_gone() { return false; }
void sys_error(const char* p, std::size_t n) { web_write(p, n, own_error); }

void sys_exit(int status) {
    web_exit(status);
    std::_Exit(status);
}

void sys_die(int sig) { sys_exit(128 + sig); }

void sys_idle() {
    web_idle();
    std::_Exit(0);
}
