// The platform layer: all output and key input of a run goes through here,
// so the interpreter never sees termios, signals, timers or the Windows
// console.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define CON_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define CON_PRINTF(f, a)
#endif

// The first call of main: the signals tamrel handles wait until con_init
// has set their handlers.
void con_hold();
// Sets up output buffering, the flush timer and the signal handlers that
// keep buffered output from being lost. Called once before the first output.
void con_init();

// Output, in order, through one buffer. What is written reaches standard
// output within about 50 ms even if nothing more follows (where there is a
// flush timer: in a Web Worker it goes out at a key read, a full buffer
// and the end).
void con_putc(int c);
void con_write(const char* p, std::size_t n);
// The same for bytes that stay where they are, unchanged, for the whole run
// (the image's): a tape (capture.h) keeps a pointer to them.
void con_write_kept(const char* p, std::size_t n);
void con_puts(const char* s);  // s and a newline
void con_printf(const char* fmt, ...) CON_PRINTF(1, 2);
void con_flush();
// One of tamrel's own texts, given in CP932: written as UTF-8 on a UTF-8
// terminal, as the console's own characters on Windows, else unchanged.
void con_text(const char* cp932);

// Called where a run goes on without writing (each INT 21h call): flushes
// once the flush timer has gone off.
void con_poll();

// One key: its code 0..255, or -1 when no key can be read. getche shows
// the key by writing it to the output; getch shows nothing.
int con_getche();
int con_getch();
// Shows the key c just given by getch or ahead, as getche would: not when
// it is one of the two codes of an extended key.
void con_echo(int c);
// True once no key read can give a key any more: the input has ended (or
// failed) and no second code of an extended key is waiting.
bool con_ended();

// A file a run writes besides standard output (the trace), through a
// buffer of its own: bytes wait in buf[off, len) as the output's do, and
// are written by con_file_flush, by the console's flush hook just before
// the output goes to the system, or, when a fatal signal ends the run, by
// the signal's path: buf[off, mark) before the output, the rest after it.
// Store len and mark only after the bytes they cover are in place.
struct con_file {
    static constexpr int full = 1 << 16;  // spilled from here on
    int fd = -1;
    char buf[full + 512];  // a line begun before full ends in it
    std::atomic<int> off{0}, len{0}, mark{0};
    std::uint64_t out = 0;  // bytes written to the file
};
// Creates (or empties) the file at path for f: 0, or the errno, or
// con_same when path names the file keep (the program), left as it is.
constexpr int con_same = -1;
int con_file_open(con_file& f, const char* path, const char* keep = nullptr);
// Writes out f's buffer and empties it: 0, or the errno of the write that
// failed (then what is left stays buffered).
int con_file_flush(con_file& f);
// The same for a buffer at full or past it, but only up to where the file
// reaches a multiple of 4 KiB (about 64 KiB), the rest moved to the front:
// a write that ends inside a page costs the system about twice as much.
int con_file_spill(con_file& f);
// Closes f's file, written out or not.
void con_file_close(con_file& f);
// One of tamrel's own messages on standard error, as printf formats it.
void con_error(const char* fmt, ...) CON_PRINTF(1, 2);
// The file the fatal-signal path also writes out (nullptr: none), and the
// hook that writes it out whenever the console is about to write to the
// system (the output, a key read that may wait, the reader gone), so that
// the file's bytes keep their order with the output's on a shared file.
using con_hook_fn = void (*)();
void con_also(con_file* f, con_hook_fn flush = nullptr);

// Flushes, then waits without using the processor until a signal ends
// the process (or, where it can be seen, the reader of standard output
// goes away). With a sink installed, calls sink(nullptr, 0) after the
// flush, which must not return.
[[noreturn]] void con_idle();
