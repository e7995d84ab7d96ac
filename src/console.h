// The platform layer: all output and key input of a run goes through here,
// so the interpreter never sees termios, signals or the Windows console.
#pragma once

#include <cstddef>

#if defined(__GNUC__)
#define CON_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define CON_PRINTF(f, a)
#endif

// Sets up output buffering and the signal handlers that keep buffered
// output from being lost. Called once before the first output.
void con_init();

// Output, in order, through one buffer.
void con_putc(int c);
void con_write(const char* p, std::size_t n);
void con_puts(const char* s);  // s and a newline
void con_printf(const char* fmt, ...) CON_PRINTF(1, 2);
void con_flush();
std::size_t con_buffered();  // bytes written but not yet flushed

// One key: its code 0..255, or -1 when no key can be read. getche shows
// the key by writing it to the output; getch shows nothing.
int con_getche();
int con_getch();

// Seams for tests and fuzzing: replace where output goes and where keys
// come from. nullptr puts the platform's own back.
using con_sink_fn = void (*)(const char* p, std::size_t n);
using con_keys_fn = int (*)();
con_sink_fn con_sink(con_sink_fn fn);  // gives the sink it replaces
void con_keys(con_keys_fn fn);

// True once no key read can deliver a key any more: the input has ended
// (or failed) and no second code of an extended key is waiting.
bool con_ended();

// Flushes, then waits for a signal for ever without using the CPU: for a
// run that can never write or end again. With a sink installed, the sink
// is called with no bytes instead, and must not return.
[[noreturn]] void con_idle();
// Drops buffered output without writing it (between fuzz runs).
void con_discard();
