// The seam between the portable console (console.cpp: the output buffer,
// the key stream, the texts) and each platform's own file (posix.cpp,
// win.cpp, web.cpp). Only the console files and their tests include it.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

// How tamrel's own CP932 texts are written: unchanged, as UTF-8, or by the
// platform itself (sys_wide).
enum con_textmode : int { text_cp932, text_utf8, text_wide };

// What the platform found out about standard output in sys_init.
struct sys_out {
    bool linebuf;  // a terminal or console: flush at each newline
    int text;      // a con_textmode
};

// Set by the flush timer's handler; cleared by each flush.
extern volatile std::sig_atomic_t con_due;

// At the start of main: the signals tamrel handles wait, blocked, until
// sys_init has set their handlers, so that none takes its default action.
void sys_hold();
// Binary modes, the signal handlers (which call con_fatal), and the flush
// timer, armed. Once per process.
sys_out sys_init();
void sys_timer(bool on);  // arms or disarms the flush timer

// Writes to standard output: bytes written (> 0), or -1 with errno set
// (EINTR: a signal came; the caller sees whether it is a fatal one). Where
// standard output is non-blocking, waits for room. Signal-safe.
long sys_write(const char* p, std::size_t n);
// The same for another descriptor (the trace file). Signal-safe.
long sys_write_to(int fd, const char* p, std::size_t n);
// Reads up to n bytes of standard input: the count, 0 at its end, -1 on
// an error. Where standard input is non-blocking, waits for a byte.
long sys_read(unsigned char* p, std::size_t n);
// The trace file: created (or emptied) for writing on a descriptor above
// 2, so that it never stands in for a closed standard one; -1 with errno
// set when it cannot be; -2, with the file left as it is, when it is the
// file at keep (the program; nullptr: no such check).
int sys_create(const char* path, const char* keep);
void sys_close(int fd);
// Whether standard input is a terminal (or the console); if so, makes
// ready its single-key mode. Asked once, at the first key read.
bool sys_stdin_tty();
// One key from the terminal; a pair's second code goes into queued.
int sys_tty_key(int& queued);
// Writes tamrel's own CP932 text straight to the console (text_wide).
void sys_wide(const char* cp932);

// A fatal signal came: from now on writes give up about 80 ms later (-1,
// ETIMEDOUT), a write under way then too, so that a reader that has
// stopped reading cannot hold up the end. Signal-safe.
void sys_last();
// Where a signal's handler runs on a thread of its own (Windows), stops
// the run's thread where it is, as a POSIX signal interrupts it, and lets
// it go on again; elsewhere nothing.
void sys_stop();
void sys_go();

// Standard input's offset where it is a file, else -1. Signal-safe.
std::int64_t sys_tell();
// Signal-safe steps of ending: sets standard input's offset (a file's)
// to at, gives the terminal its settings back.
void sys_seek_to(std::int64_t at);
void sys_restore();
// Whether the reader of standard output has gone (a closed pipe).
bool sys_gone();
void sys_error(const char* p, std::size_t n);  // to standard error
[[noreturn]] void sys_exit(int status);        // at once, no atexit
[[noreturn]] void sys_die(int sig);            // by the signal's default action
[[noreturn]] void sys_idle();                  // waits for a signal for ever

// The fatal-signal handler that posix.cpp and win.cpp install (a Web
// Worker has no signals).
void con_fatal(int sig);
// Gives back the unread keys and the terminal: every end of the run.
void con_leave();
// The quiet end when the reader of standard output has gone.
[[noreturn]] void con_gone();
