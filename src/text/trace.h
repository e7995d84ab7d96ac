// The instruction trace (TAMREL_TRACE=FILE): the reference scan loop again,
// writing one line per instruction to a file of its own.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens path for the trace. When it cannot, or when it names the file
// program (the loaded COM file, which it would empty), writes one line on
// standard error and gives false; nothing has run then.
bool trace_open(const char* path, const char* program = nullptr);

// The trace file's bound in bytes (0: none), 1 GiB unless set: the lines
// that would pass it are not written; one line says so instead, the file is
// closed and the run goes on untraced. Set before trace_open.
constexpr std::uint64_t trace_default_max = std::uint64_t{1} << 30;
void trace_limit(std::uint64_t max);

// Runs the image as scan does, with the same output, and traces it. When
// the file cannot be written any more, says so once on standard error and
// runs on untraced.
void trace_scan(int size);

// The same traced loop run a few instructions at a time, for a debugger:
// trace_scan is trace_start and one trace_step with no limit. Each line goes
// to the sink as well as to the file (when one is open), so a debugger's
// lines are the trace file's, byte for byte.

// Every line, with its newline, as it is written; nullptr for none.
using trace_sink_fn = void (*)(const char* line, std::size_t n);
void trace_sink(trace_sink_fn fn);

// A run of an image of size bytes, before its first instruction.
void trace_start(int size);

// Why trace_step came back.
enum trace_stop : int {
    stop_count,  // it ran n instructions
    stop_break,  // the next instruction is at a breakpoint
    stop_dos,    // an INT 21h call has run (step_dos)
    stop_end,    // the run is over: the scan reached the image size, or met
                 // an unsupported opcode and the report is written
};
enum trace_flags : int {
    step_dos = 1,   // stop after an INT 21h call too
    step_more = 2,  // a run cut in pieces goes on: a breakpoint at the first
                    // instruction stops it too (else that one always runs)
};

// Runs up to n instructions (n < 0: no limit) from the scan position. It
// stops before an instruction at a breakpoint but the first. A run that
// ends through end (INT 20h, 00h, a breakpoint, an endless loop) does not
// come back: its last line is written first, as in the file.
int trace_step(std::int64_t n, int flags);

// The scan position: the image offset of the next instruction.
int trace_at();

// Sets or clears the breakpoint at an image offset (0 to 0FFFFh).
void trace_break(int pos, bool on);
void trace_nobreaks();

// For a debugger that keeps instructions rather than lines: each executed
// instruction's image offset and AH before it go to fn, with the registers
// after it in reg, instead of its line to the sink (the file, when one is
// open, still gets lines; the last line of a run still goes to the sink).
// nullptr: lines again.
using trace_keep_fn = void (*)(int pos, int ah);
void trace_keep(trace_keep_fn fn);

// The same, kept in place without a call per instruction: each executed
// instruction's state goes to the ring's next slot (rec[slot], slot
// wrapping at size) and count grows by one; once count reaches mark, fn
// is called after the instruction (count already counted), and is called
// again after each instruction until it moves mark on. nullptr: no ring.
struct trace_rec {
    std::int32_t pos;
    std::uint16_t reg[8];  // after it: AX CX DX BX SP BP SI DI
    std::uint8_t ah;       // before it
    std::uint8_t ended;    // a key read that found the input ended
};
struct trace_ring {
    trace_rec* rec;
    long size;
    long slot;
    std::int64_t count;  // instructions, which pass 2^31 in half a minute
    std::int64_t mark;
    void (*read)(std::int64_t n);  // after a key read, instruction n (nullptr: none)
};
void trace_record(trace_ring* ring, trace_keep_fn fn);

// The line the trace writes for the instruction at pos that ran with AH
// ah before it, left regs (AX CX DX BX SP BP SI DI) and, for a key read,
// found the input ended or not; with its newline. Gives the length
// written, at most n (n at least 320 holds any line).
int trace_format(char* out, std::size_t n, int pos, int ah, const std::uint16_t* regs, bool ended);

// Moves the scan position, for a debugger that has put the registers and
// the console back as they were there.
void trace_goto(int pos);
