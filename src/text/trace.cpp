// The instruction trace: the scan loop (engine.h) with hooks that write
// each executed instruction, its registers after it and what it did to a
// file, through a buffer of its own, which a fatal signal also writes out.
// The scan loop itself stays free of it. The same loop runs a few instructions at a time
// for a debugger, which gets each line.
#include "text/trace.h"

#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "engine/engine.h"
#include "machine/dos.h"
#include "machine/end.h"
#include "machine/ops.h"
#include "machine/x86.h"
#include "text/disasm.h"

static int file = -1;  // -1 when tracing is off or has stopped
static const char* name;
static con_file lines;  // the lines not yet written to file
static int cur;         // the scan position of the instruction at hand
static bool executing;  // parse runs it; else the loop guard stopped before it
static int func;        // AH before an INT 21h: the DOS function
static int image_size;  // of the run
static int at;          // the scan position between steps
static bool running;    // a run has started and not ended
static trace_sink_fn sink;
static trace_keep_fn keeper;
static trace_ring* ring;  // trace_record's, else nullptr
static trace_keep_fn at_mark;
static char* into;  // trace_format's line, else nullptr: lines go out
static int into_len;
static int ended_then = -1;  // trace_format: con_ended() then, else -1
static std::bitset<0x10000> breaks;
static std::uint64_t max_bytes = trace_default_max;  // the file's bound (0: none)
static std::uint64_t file_bytes;                     // the lines given to the file

void trace_limit(std::uint64_t max) { max_bytes = max; }

bool trace_open(const char* path, const char* program) {
    name = path;
    if (const int e = con_file_open(lines, path, program)) {
        if (e == con_same)
            con_error("tamrel: cannot open trace file %s: it is the program itself; name another file\n", path);
        else
            con_error("tamrel: cannot open trace file %s: %s\n", path, std::strerror(e));
        return false;
    }
    file = lines.fd;
    file_bytes = 0;
    return true;
}

// The file cannot be written any more: say so once and trace no more.
static void fail(int e) {
    con_also(nullptr);
    con_error("tamrel: cannot write trace file %s: %s\n", name, std::strerror(e));
    con_file_close(lines);
    file = -1;
}

static void flush() {
    if (file < 0) return;
    if (const int e = con_file_flush(lines)) fail(e);
}

static void finish() {
    flush();
    con_also(nullptr);
    if (file >= 0) con_file_close(lines);
    file = -1;
}

// The longest line, newline included: the columns, the registers and the
// longest note.
constexpr int line_max = insn_cols + 64 + 4 + 160 + 1;
static char spare[line_max];  // a line's room when there is no file to write

// Room for a line: at the end of the buffer, written out first (up to a
// page boundary of the file) once it is full, or spare when nothing goes
// to the file.
static_assert(con_file::full + line_max <= static_cast<int>(sizeof lines.buf));
static char* room() {
    if (file >= 0 && lines.len.load(std::memory_order_relaxed) >= con_file::full)
        if (const int e = con_file_spill(lines)) fail(e);
    return file >= 0 ? lines.buf + lines.len.load(std::memory_order_relaxed) : spare;
}

// A count in decimal.
static char* put_dec(char* p, std::uint64_t v) {
    char t[24];
    int n = 0;
    do t[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    while (n > 0) *p++ = t[--n];
    return p;
}

// The k bytes written at room() join the buffer (a fatal signal's path
// writes them out from now on). A line that would pass the bound is
// replaced by the one that says the trace stops, and the trace ends there.
static void commit(char* l, int k) {
    if (l == spare) return;
    const bool last = max_bytes && file_bytes + static_cast<std::uint64_t>(k) > max_bytes;
    if (last) {
        char* p = put(l, "tamrel: the trace stops here, at its bound of ");
        p = put(put_dec(p, max_bytes), " bytes (TAMREL_TRACE_MAX); the run goes on untraced\n");
        k = static_cast<int>(p - l);
    }
    file_bytes += static_cast<std::uint64_t>(k);
    std::atomic_signal_fence(std::memory_order_release);
    lines.len.store(lines.len.load(std::memory_order_relaxed) + k, std::memory_order_relaxed);
    if (last) finish();
}

// " AX=0000 BX=0000 ...": the registers in DEBUG's order, by hand, each
// name and its four digits put together and stored at once.
static char* regs(char* p) {
    const auto r = reg;  // a copy, which the writes through p cannot change
    const auto put_reg = [&](int at, const char(&name)[5], int w) {
        const unsigned v = r[static_cast<unsigned>(w)];
        char t[8];
        std::memcpy(t, name, 4);
        std::memcpy(t + 4, hex_pairs[v >> 8 & 0xFF].data(), 2);
        std::memcpy(t + 6, hex_pairs[v & 0xFF].data(), 2);
        std::memcpy(p + at, t, 8);
    };
    put_reg(0, " AX=", AX);
    put_reg(8, " BX=", BX);
    put_reg(16, " CX=", CX);
    put_reg(24, " DX=", DX);
    put_reg(32, " SP=", SP);
    put_reg(40, " BP=", BP);
    put_reg(48, " SI=", SI);
    put_reg(56, " DI=", DI);
    return p + 64;
}

// The first columns of each position's line, made at its first line: the
// image never changes during a run, so a loop's lines cost a copy of them
// and the registers. Made at the run's start when there is a file, from
// memory the system gives zeroed (a page is touched when a line lands in
// it); without memory the columns are made for every line.
struct cols {
    char c[insn_cols];
    std::uint8_t n;  // 0: not made yet
};
constexpr int cols_bias = 0x100;  // positions run from -126 to a little past 0FFFFh
constexpr unsigned cols_span = 0x10000 + 2 * cols_bias;
static cols* made;

// The columns of the instruction at pos at l: gives their length.
static int columns(char* l, int pos, const insn* in) {
    const unsigned i = static_cast<unsigned>(pos + cols_bias);
    if (!made || !in || i >= cols_span) return insn_columns(l, pos, in);
    cols& c = made[i];
    if (c.n == 0) c.n = static_cast<std::uint8_t>(insn_columns(c.c, pos, in));
    std::memcpy(l, c.c, sizeof c.c);
    return c.n;
}

// The columns of pos are made: its line needs no disasm.
static bool known(int pos) {
    const unsigned i = static_cast<unsigned>(pos + cols_bias);
    return made && i < cols_span && made[i].n;
}

// One line: the first columns, the eight registers, and a note after a
// semicolon. It goes to the file and to the debugger's sink.
static void line(int pos, const insn* in, const char* note) {
    if (file < 0 && !sink && !into) return;
    char* const l = into ? into : room();
    char* p = regs(l + (into ? insn_columns(l, pos, in) : columns(l, pos, in)));
    if (note) p = put_str(put(p, "  ; "), note);
    *p++ = '\n';
    const int k = static_cast<int>(p - l);
    if (into) {
        into_len = k;
        return;
    }
    if (sink) sink(l, static_cast<std::size_t>(k));
    commit(l, k);
}

// Up to 16 of the count bytes at s, escaped as in C, in quotes, with
// "..." after when there are more.
static char* preview(char* p, const std::uint8_t* s, std::size_t count) {
    *p++ = '"';
    for (std::size_t i = 0; i < count && i < 16; ++i) {
        const int c = s[i];
        if (c == '"' || c == '\\') {
            *p++ = '\\';
            *p++ = static_cast<char>(c);
        } else if (c == '\n') {
            p = put(p, "\\n");
        } else if (c == '\r') {
            p = put(p, "\\r");
        } else if (c == '\t') {
            p = put(p, "\\t");
        } else if (c >= 0x20 && c < 0x7F) {
            *p++ = static_cast<char>(c);
        } else {
            p = put_hex2(put(p, "\\x"), static_cast<unsigned>(c));
        }
    }
    return put_str(p, count > 16 ? "\"..." : "\"");
}

// What the key read gave: its code from AL, or the end of input.
static char* keynote(char* p, const char* what) {
    const int c = reg[AX] & 0xFF;
    p = put_str(p, what);
    if (ended_then >= 0 ? ended_then != 0 : con_ended()) return put(p, ": end of input, AX unchanged");
    p = put(put_hex2(put(p, ": key "), static_cast<unsigned>(c)), "h");
    if (c >= 0x20 && c < 0x7F) {
        p = put(p, " '");
        *p++ = static_cast<char>(c);
        *p++ = '\'';
    }
    return p;
}

// The note of an INT 21h call: the function and what it did.
static char* dosnote(char* p) {
    switch (func) {
    case 0x01: return keynote(p, "01h read key with echo");
    case 0x02: {
        const std::uint8_t c = static_cast<std::uint8_t>(reg[DX] & 0xFF);
        return preview(put(p, "02h write character: 1 byte "), &c, 1);
    }
    case 0x05: return put(p, "05h printer output: the write-fault line");
    case 0x08: return keynote(p, "08h read key without echo");
    case 0x09: {
        const std::uint8_t* s;
        const std::size_t len = dos_string(reg[DX], s);
        p = put_dec(put(p, "09h write string: "), len);
        return preview(put_str(p, len == 1 ? " byte " : " bytes "), s, len);
    }
    default: return put(put_hex2(p, static_cast<unsigned>(func)), "h: no such function, nothing done");
    }
}

// The line of an instruction that has run, with what it did where the
// registers do not show it.
static void traced(int pos) {
    if (keeper && !into) {
        keeper(pos, func);
        if (file < 0) return;
    }
    insn in{};
    const bool whole = into || !known(pos);  // in is read only then
    if (whole) in = disasm(pos);
    const int op = fetch(pos), m = fetch(pos + 1);
    const op_row& r = opcodes[static_cast<unsigned>(op)];
    char note[160];  // the longest, a 09h string's, is about 100 bytes
    const char* n = note;
    char* p = note;
    switch (r.event) {
    case event_line:  // the value printed is the instruction's last word
        p = put_str(put(p, "prints "), r.sets == sets_acc ? "MOV_AX_P: " : "MOV_X_P: ");
        p = put_hex4(p, address(pos + r.len - 2));
        if (!op_writes(op, m)) p = put(p, ", sets no register");
        break;
    case event_int:
        if (m == dos_vector)
            p = dosnote(p);
        else
            p = put(put_hex2(put(p, "int "), static_cast<unsigned>(m)), "h: nothing done");
        break;
    default:  // the registers show it, but for a move's memory form, which does nothing
        n = nullptr;
        if ((r.sets == sets_rm || r.sets == sets_rm_reg) && !op_writes(op, m))
            n = (whole ? in : disasm(pos)).more ? "memory form: nothing done, and the displacement is scanned next"
                                                : "memory form: nothing done";
        break;
    }
    *p = '\0';
    line(pos, &in, n);
}

// end is on its way: the last line names what ended the run.
static void at_end(int) {
    end_watch(nullptr);
    running = false;
    const insn in = disasm(cur);
    const op_row& r = opcodes[static_cast<unsigned>(fetch(cur))];
    const int vec = r.event == event_int ? fetch(cur + 1) : -1;
    const char* n = "end";
    if (!executing)
        n = "end: endless loop, stopped before this instruction";
    else if (r.event == event_end || vec == 0x03)
        n = "end: breakpoint";
    else if (vec == 0x20)
        n = "end: INT 20h, program terminated normally";
    else if (vec == dos_vector && func == 0x00)
        n = "end: 00h terminate, program terminated normally";
    else if (r.form == form_rel8)
        n = "end: endless loop, a jump to itself";
    line(cur, &in, n);
    finish();
}

// Instructions that may write to standard output and run on: the lines
// and INT imm8 (INT 3 ends the run at once, and the end writes the lines
// first). The lines before such an instruction go out before anything it
// writes reaches the system (the console's hook writes them), and a fatal
// signal writes them before the output still buffered.
static bool writes(int op) {
    const op_event e = opcodes[static_cast<unsigned>(op)].event;
    return e == event_line || e == event_int;
}

void trace_scan(int n) {
    trace_start(n);
    trace_step(-1, 0);
}

void trace_start(int n) {
    if (file >= 0) {
        lines.fd = file;
        con_also(&lines, flush);
    }
    end_watch(at_end);
    std::free(made);
    made = file >= 0 ? static_cast<cols*>(std::calloc(cols_span, sizeof(cols))) : nullptr;
    image_size = n;
    at = 0;
    running = true;
}

// The run has ended with its last line.
static int over() {
    finish();
    end_watch(nullptr);
    running = false;
    return stop_end;
}

// The instruction at pos has run: its state into the ring, in place.
static inline void keep(int pos) {
    trace_ring& g = *ring;
    const long slot = g.slot;
    trace_rec& r = g.rec[slot];
    g.slot = slot + 1 == g.size ? 0 : slot + 1;
    r.pos = pos;
    std::memcpy(r.reg, reg.data(), sizeof r.reg);
    r.ah = static_cast<std::uint8_t>(func);
    r.ended = 0;
    if (fetch(pos) == int_op) [[unlikely]] {
        r.ended = con_ended();  // only a key read's line tells it
        if (g.read && fetch(pos + 1) == dos_vector && dos_reads_key(func)) g.read(g.count);
    }
    const std::int64_t count = g.count + 1;
    g.count = count;
    if (count >= g.mark) at_mark(pos, func);
}

// The scan loop's hooks for the trace: the count and the breakpoints stop
// it before an instruction; each one that has run gets its line.
struct stepping {
    std::int64_t n;
    int flags;
    std::int64_t i = 0;
    int why = stop_count;
    bool before(int pos) {
        if (i == n) return false;
        if ((i > 0 || flags & step_more) && static_cast<unsigned>(pos) < breaks.size() &&
            breaks[static_cast<unsigned>(pos)]) {
            why = stop_break;
            return false;
        }
        cur = pos;
        executing = false;
        return true;
    }
    void guarded(int pos) {
        executing = true;
        if (file >= 0 && writes(fetch(pos)))
            lines.mark.store(lines.len.load(std::memory_order_relaxed), std::memory_order_relaxed);
        func = reg[AX] >> 8;
    }
    bool after(int pos, int) {
        if (ring) {
            keep(pos);
            if (file >= 0) traced(pos);
        } else if (file >= 0 || sink || keeper) {
            traced(pos);  // a trace that has stopped costs nothing more
        }
        ++i;
        if (flags & step_dos && calls_dos(pos)) {
            why = stop_dos;
            n = i;
        }
        return false;
    }
};

int trace_step(std::int64_t n, int flags) {
    if (!running) return stop_end;
    stepping h{n, flags};
    switch (scan_until(at, image_size, h)) {
    case scan_size: line(at, nullptr, "end: the scan reached the image size"); return over();
    case scan_bad: {
        const insn in = disasm(at);
        line(at, &in, "end: unsupported opcode");
        over();
        illegal(at);
        return stop_end;
    }
    default: return h.why;
    }
}

int trace_at() { return at; }

void trace_sink(trace_sink_fn fn) { sink = fn; }

void trace_keep(trace_keep_fn fn) { keeper = fn; }

void trace_record(trace_ring* r, trace_keep_fn fn) {
    ring = r;
    at_mark = fn;
}

void trace_goto(int pos) { at = pos; }

int trace_format(char* out, std::size_t n, int pos, int ah, const std::uint16_t* regs, bool ended) {
    static_assert(line_max <= 320, "trace.h promises 320 bytes hold a line");
    char l[line_max];
    const std::array<std::uint16_t, 8> was = reg;
    const int f = func;
    for (int i = 0; i < 8; ++i) reg[static_cast<unsigned>(i)] = regs[i];
    func = ah;
    ended_then = ended;
    into = l;
    traced(pos);
    into = nullptr;
    ended_then = -1;
    func = f;
    reg = was;
    const int k = into_len < static_cast<int>(n) ? into_len : static_cast<int>(n);
    std::memcpy(out, l, static_cast<std::size_t>(k));
    return k;
}

void trace_break(int pos, bool on) {
    if (static_cast<unsigned>(pos) < breaks.size()) breaks[static_cast<unsigned>(pos)] = on;
}

void trace_nobreaks() { breaks.reset(); }
