// The instruction trace: the scan loop (engine.h) with hooks that write
// each executed instruction, its registers after it and what it did to a
// file, through a buffer of its own, which a fatal signal also writes out.
// The scan loop itself stays free of it. The same loop runs a few instructions at a time
// for a debugger, which gets each line.
#include "trace.h"

#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "disasm.h"
#include "dos.h"
#include "end.h"
#include "engine.h"
#include "x86.h"

static int file = -1;  // -1 when tracing is off or has stopped
static const char* name;
static con_file lines;  // the lines not yet written to file
static int cur;         // the scan position of the instruction at hand
static bool executing;  // parse runs it; else the loop guard stopped before it
static int func;        // AH before an INT 21h: the DOS function
static int size;        // the image size of the run
static int at;          // the scan position between steps
static bool live;       // a run has started and not ended
static trace_sink_fn sink;
static std::bitset<0x10000> breaks;

bool trace_open(const char* path) {
    name = path;
    if (const int e = con_file_open(lines, path)) {
        con_error("tamrel: cannot open trace file %s: %s\n", path, std::strerror(e));
        return false;
    }
    file = lines.fd;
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

// Puts a line into the buffer, flushing it first when the line does not fit.
static void put(const char* l, int k) {
    if (lines.len.load(std::memory_order_relaxed) + k > static_cast<int>(sizeof lines.buf)) flush();
    if (file < 0) return;
    const int at = lines.len.load(std::memory_order_relaxed);
    std::memcpy(lines.buf + at, l, static_cast<std::size_t>(k));
    std::atomic_signal_fence(std::memory_order_release);
    lines.len.store(at + k, std::memory_order_relaxed);
}

// A position as the illegal-instruction report prints it: four hex digits
// at least, a minus sign in front of the image.
static int position(char* out, std::size_t n, int pos) {
    return pos < 0 ? std::snprintf(out, n, "-%04x", static_cast<unsigned>(-pos))
                   : std::snprintf(out, n, "%04x", static_cast<unsigned>(pos));
}

// The first columns of a line: image offset, program address, the bytes
// tamrel took (and in parentheses those an 8086 would take too) and the
// instruction, each padded to its width. Without an instruction the last
// two are blank.
static int columns(char* l, std::size_t n, int pos, const insn* in) {
    int k = position(l, n, pos);
    l[k++] = ' ';
    k += position(l + k, n - static_cast<std::size_t>(k), pos + 0x100);
    char b[24] = "";
    if (in) {
        int j = 0;
        for (int i = 0; i < in->len; ++i)
            j += std::snprintf(b + j, sizeof b - static_cast<std::size_t>(j), i ? " %02x" : "%02x",
                               static_cast<unsigned>(fetch(pos + i)));
        for (int i = 0; i < in->more; ++i)
            j += std::snprintf(b + j, sizeof b - static_cast<std::size_t>(j), i ? " %02x" : " (%02x",
                               static_cast<unsigned>(fetch(pos + in->len + i)));
        if (in->more) std::snprintf(b + j, sizeof b - static_cast<std::size_t>(j), ")");
    }
    return k + std::snprintf(l + k, n - static_cast<std::size_t>(k), "  %-13s %-27s", b, in ? in->text : "");
}

// One line: the first columns, the eight registers, and a note after a
// semicolon. It goes to the file and to the debugger's sink.
static void line(int pos, const insn* in, const char* note) {
    if (file < 0 && !sink) return;
    char l[320];
    int k = columns(l, sizeof l, pos, in);
    k += std::snprintf(l + k, sizeof l - static_cast<std::size_t>(k),
                       " AX=%04x BX=%04x CX=%04x DX=%04x SP=%04x BP=%04x SI=%04x DI=%04x", reg[AX], reg[BX], reg[CX],
                       reg[DX], reg[SP], reg[BP], reg[SI], reg[DI]);
    if (note) k += std::snprintf(l + k, sizeof l - static_cast<std::size_t>(k), "  ; %s", note);
    if (k > static_cast<int>(sizeof l) - 2) k = static_cast<int>(sizeof l) - 2;
    l[k++] = '\n';
    if (sink) sink(l, static_cast<std::size_t>(k));
    put(l, k);
}

// Up to 16 of the count bytes at p, escaped as in C, in quotes, with
// "..." after when there are more.
static void preview(char* out, std::size_t n, const std::uint8_t* p, std::size_t count) {
    std::size_t k = 0;
    out[k++] = '"';
    for (std::size_t i = 0; i < count && i < 16; ++i) {
        const int c = p[i];
        char e[8];
        if (c == '"' || c == '\\')
            std::snprintf(e, sizeof e, "\\%c", c);
        else if (c == '\n')
            std::snprintf(e, sizeof e, "\\n");
        else if (c == '\r')
            std::snprintf(e, sizeof e, "\\r");
        else if (c == '\t')
            std::snprintf(e, sizeof e, "\\t");
        else if (c >= 0x20 && c < 0x7F)
            std::snprintf(e, sizeof e, "%c", c);
        else
            std::snprintf(e, sizeof e, "\\x%02x", static_cast<unsigned>(c));
        for (const char* q = e; *q && k + 1 < n; ++q) out[k++] = *q;
    }
    for (const char* q = count > 16 ? "\"..." : "\""; *q && k + 1 < n; ++q) out[k++] = *q;
    out[k] = '\0';
}

// What the key read gave: its code from AL, or the end of input.
static void keynote(char* out, std::size_t n, const char* what) {
    const int c = reg[AX] & 0xFF;
    if (con_ended())
        std::snprintf(out, n, "%s: end of input, AX unchanged", what);
    else if (c >= 0x20 && c < 0x7F)
        std::snprintf(out, n, "%s: key %02xh '%c'", what, static_cast<unsigned>(c), c);
    else
        std::snprintf(out, n, "%s: key %02xh", what, static_cast<unsigned>(c));
}

// The note of an INT 21h call: the function and what it did.
static void dosnote(char* out, std::size_t n) {
    char p[80];
    switch (func) {
    case 0x01: keynote(out, n, "01h read key with echo"); break;
    case 0x02: {
        const std::uint8_t c = static_cast<std::uint8_t>(reg[DX] & 0xFF);
        preview(p, sizeof p, &c, 1);
        std::snprintf(out, n, "02h write character: 1 byte %s", p);
        break;
    }
    case 0x05: std::snprintf(out, n, "05h printer output: the write-fault line"); break;
    case 0x08: keynote(out, n, "08h read key without echo"); break;
    case 0x09: {
        const std::uint8_t* s;
        const std::size_t len = dos_string(reg[DX], s);
        preview(p, sizeof p, s, len);
        std::snprintf(out, n, "09h write string: %lu %s %s", static_cast<unsigned long>(len),
                      len == 1 ? "byte" : "bytes", p);
        break;
    }
    default: std::snprintf(out, n, "%02xh: no such function, nothing done", static_cast<unsigned>(func)); break;
    }
}

// The line of an instruction that has run, with what it did where the
// registers do not show it.
static void traced(int pos) {
    const insn in = disasm(pos);
    const int op = fetch(pos), m = fetch(pos + 1);
    char note[160];
    const char* n = note;
    switch (op) {
    case 0x87:
    case 0x88:
    case 0x89:
        if (m >= 0xC0)
            n = nullptr;
        else if (in.more)
            n = "memory form: nothing done, and the displacement is scanned next";
        else
            n = "memory form: nothing done";
        break;
    case 0x8B:
        std::snprintf(note, sizeof note, "prints MOV_X_P: %04x%s", static_cast<unsigned>(address(pos + 2)),
                      (m & 0xC7) == 0x06 ? "" : ", sets no register");
        break;
    case 0xA1: std::snprintf(note, sizeof note, "prints MOV_AX_P: %04x", static_cast<unsigned>(reg[AX])); break;
    case 0xCD:
        if (m == 0x21)
            dosnote(note, sizeof note);
        else
            std::snprintf(note, sizeof note, "int %02xh: nothing done", static_cast<unsigned>(m));
        break;
    default: n = nullptr; break;
    }
    line(pos, &in, n);
}

// end is on its way: the last line names what ended the run.
static void at_end(int) {
    end_hook = nullptr;
    live = false;
    const insn in = disasm(cur);
    const int op = fetch(cur), m = fetch(cur + 1);
    const char* n = "end";
    if (!executing)
        n = "end: endless loop, stopped before this instruction";
    else if (op == 0xCC || (op == 0xCD && m == 0x03))
        n = "end: breakpoint";
    else if (op == 0xCD && m == 0x20)
        n = "end: INT 20h, program terminated normally";
    else if (op == 0xCD && m == 0x21 && func == 0x00)
        n = "end: 00h terminate, program terminated normally";
    else if (op == 0xEB)
        n = "end: endless loop, a jump to itself";
    line(cur, &in, n);
    finish();
}

// Instructions that may write to standard output. A closed output pipe
// ends the run inside such a write, so the lines before it go out first.
static bool writes(int op) { return op == 0xCD || op == 0xA1 || op == 0x8B; }

void trace_scan(int n) {
    trace_start(n);
    trace_step(-1, 0);
}

void trace_start(int n) {
    if (file >= 0) {
        lines.fd = file;
        con_also(&lines);
    }
    end_hook = at_end;
    size = n;
    at = 0;
    live = true;
}

// The run has ended with its last line.
static int over() {
    finish();
    end_hook = nullptr;
    live = false;
    return stop_end;
}

// The scan loop's hooks for the trace: the count and the breakpoints stop
// it before an instruction; each one that has run gets its line.
struct stepping {
    long n;
    int flags;
    long i = 0;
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
        if (writes(fetch(pos))) flush();
        func = reg[AX] >> 8;
    }
    bool after(int pos) {
        traced(pos);
        ++i;
        if (flags & step_dos && fetch(pos) == 0xCD && fetch(pos + 1) == 0x21) {
            why = stop_dos;
            n = i;
        }
        return false;
    }
};

int trace_step(long n, int flags) {
    if (!live) return stop_end;
    stepping h{n, flags};
    switch (scan_until(at, size, h)) {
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

void trace_break(int pos, bool on) {
    if (static_cast<unsigned>(pos) < breaks.size()) breaks[static_cast<unsigned>(pos)] = on;
}

void trace_nobreaks() { breaks.reset(); }

int trace_columns(char* out, std::size_t n, int pos, const insn& in) {
    int k = columns(out, n, pos, &in);
    if (k > static_cast<int>(n) - 1) k = static_cast<int>(n) - 1;
    while (k > 0 && out[k - 1] == ' ') --k;
    out[k] = '\0';
    return k;
}
