// The one way out of a run: end and its messages. The driver, both engines,
// the interpreter and the DOS services call it; it needs only the console.
#pragma once

#include "console/console.h"

// Termination codes of end.
enum term : int {
    term_quiet = -1,  // the caller has written its own message
    term_notfound = 0,
    term_error = 1,
    term_sizeover = 2,
    term_unparsable = 3,
    term_normal = 4,
    term_version = 5,
};

// How the run ended (end_how): the code end was called with, or one of
// the ends below. The page's status line words it (src/web/end.cpp).
enum : int {
    term_image = 6,    // the scan reached the image size: end was not called
    term_endless = 7,  // "tamrel: [endless loop]@at"
    term_int3 = 8,     // "tamrel: [breakpoint]@int3"
    term_illegal = 9,  // the illegal-instruction report
};
int end_how();

// Notes how the run ended and begins the end's message afresh.
void end_cause(int code);
// Writes a piece of the end's message: as printf formats it, or tamrel's
// own text in CP932. The message is kept too, its lines on one line:
// end_said gives it (CP932), the text the page's status line shows.
void end_say(const char* fmt, ...) CON_PRINTF(1, 2);
void end_say_text(const char* cp932);
const char* end_said();

// Writes a newline and the message of code, flushes, and ends the process
// with status 0. Never returns.
[[noreturn]] void end(int code);

// The last step of end. The product exits the process; a test or fuzz
// harness may replace it with a jump back to itself (it must not return).
// end_quit sets it and gives the one it replaces; end_exit takes it.
using quit_fn = void (*)(int status);
quit_fn end_quit(quit_fn f);
[[noreturn]] void end_exit(int status);

// Called first in end when set (nullptr clears it): the instruction trace
// writes its last line.
using end_hook_fn = void (*)(int code);
void end_watch(end_hook_fn f);
