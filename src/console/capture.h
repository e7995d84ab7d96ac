// What the engines read back of the console: the count of bytes written,
// a copy of what is written from a point on, keys read ahead and the
// batch loop's direct access to keys and output buffer.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes written since the run began.
std::uint64_t con_count();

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
// A record of what is written from a point on, for an engine that writes
// it again and again: the bytes written by con_write_kept, which stay where
// they are for the whole run (the image's strings), as spans by pointer,
// the other bytes copied. Spans that follow each other in memory are one.
// It is over, and con_tape_end gives false, when it would hold more than
// max_spans spans or max_copied bytes copied, or finds no memory. One tape
// at a time, and not with a capture; its memory is kept for the next one.
struct con_tape {
    struct span {
        const char* p;  // nullptr: the bytes copied[at, at + n)
        std::size_t at, n;
    };
    span* spans = nullptr;
    std::size_t n = 0, size = 0, max_spans = 0;  // spans held, room, bound
    char* copied = nullptr;
    std::size_t copied_n = 0, copied_size = 0, max_copied = 0;
    bool over = false;
};
void con_tape_begin(con_tape& t, std::size_t max_spans, std::size_t max_copied);
bool con_tape_end(con_tape& t);
// Writes what the tape holds once, as con_write would.
void con_tape_play(const con_tape& t);
// A key read from a file or pipe ahead of time, taken without waiting:
// its code, or -1 when none is waiting (then read with the two above).
int con_ahead();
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
