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
void con_puts(const char* s);  // s and a newline
void con_printf(const char* fmt, ...) CON_PRINTF(1, 2);
void con_flush();
std::size_t con_buffered();  // bytes written but not yet flushed
// Bytes written since the run began. The bytes written since a count are
// in the buffer until it is next flushed: con_since copies them (at most
// max) and gives their number, or -1 when they are not all there.
std::uint64_t con_count();
long con_since(std::uint64_t count, char* dst, std::size_t max);

// A copy of what is written from a point on, for an engine that writes
// it again later: con_capture_begin starts it at the count now, and
// con_capture_end gives the number of bytes written since, all in buf.
// The bytes are taken as they leave the buffer (a full buffer, or a
// newline on a terminal) and at the end from what is still buffered, so
// the output itself is never held back. buf grows as bytes come, up to
// max; a capture that would pass max, or finds no memory, is over (end
// gives -1). One capture at a time; buf is kept for the next one.
struct con_capture {
    char* buf = nullptr;
    std::size_t size = 0;  // of buf
    std::size_t max = 0;
    std::size_t n = 0;       // bytes in buf
    bool over = false;       // it has passed max or found no memory
    std::uint64_t from = 0;  // the count at its start
    std::uint64_t at = 0;    // the count of the next byte that leaves the buffer
};
void con_capture_begin(con_capture& c, std::size_t max);
long con_capture_end(con_capture& c);
// Makes buf hold at least n bytes, more than max if need be: false when
// there is no memory for it.
bool con_capture_room(con_capture& c, std::size_t n);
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
// A key read from a file or pipe ahead of time, taken without waiting:
// its code, or -1 when none is waiting (then read with the two above).
int con_ahead();
// True once no key read can give a key any more: the input has ended (or
// failed) and no second code of an extended key is waiting.
bool con_ended();

// For a loop that takes many keys read ahead at once and writes what they
// give straight into the output buffer: con_batch gives the keys waiting
// (none when the next would have to be read) and the room left in the
// buffer (none on a line-buffered terminal); con_done then takes the first
// keys of them and the first bytes of that room, as con_ahead and con_putc
// would have, and flushes once the flush timer has gone off.
struct con_span {
    const unsigned char* key;
    std::size_t keys;
    char* out;
    std::size_t room;
};
con_span con_batch();
void con_done(std::size_t keys, std::size_t bytes);

// A file a run writes besides standard output (the trace), through a
// buffer of its own: bytes wait in buf[off, len) as the output's do, and
// are written by con_file_flush or, when a fatal signal ends the run, by
// the signal's path, after the output. Store len only after the bytes it
// covers are in place.
struct con_file {
    int fd = -1;
    char buf[1 << 16];
    std::atomic<int> off{0}, len{0};
};
// Creates (or empties) the file at path for f: 0, or the errno.
int con_file_open(con_file& f, const char* path);
// Writes out f's buffer and empties it: 0, or the errno of the write that
// failed (then what is left stays buffered).
int con_file_flush(con_file& f);
// Closes f's file, written out or not.
void con_file_close(con_file& f);
// One of tamrel's own messages on standard error, as printf formats it.
void con_error(const char* fmt, ...) CON_PRINTF(1, 2);
// The file the fatal-signal path also writes out (nullptr: none).
void con_also(con_file* f);

// Flushes, then waits without using the processor until a signal ends
// the process (or, where it can be seen, the reader of standard output
// goes away). With a sink installed, calls sink(nullptr, 0) after the
// flush, which must not return.
[[noreturn]] void con_idle();

// A run's console at a moment, for a debugger that goes back and runs
// again from there: the bytes written, and where the keys stood (a key
// file's offset, through sys_tell and sys_seek_to). con_mark flushes
// first; con_back drops what is buffered and takes the keys from the
// mark's place again.
struct con_mark {
    std::uint64_t count;
    std::int64_t keys_at;  // -1: no key file read yet
    int queued;
    bool ended;
};
con_mark con_mark_now();
void con_back(const con_mark& m);

// Seams for tests and fuzzing: replace where output goes and where keys
// come from. nullptr puts the platform's own back. con_sink gives the sink
// it replaces; con_keys also forgets an earlier end of input.
using con_sink_fn = void (*)(const char* p, std::size_t n);
using con_keys_fn = int (*)();
con_sink_fn con_sink(con_sink_fn fn);
void con_keys(con_keys_fn fn);
// Drops buffered output without writing it (between fuzz runs).
void con_discard();
