// The traced loop run step by step, as the page's debugger runs it: the
// lines it gives are the trace file's, one for one, with the registers and
// the scan position at each stop; breakpoints; and the listing redone where
// a jump lands inside an instruction.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/capture.h"
#include "console/mark.h"
#include "console/seam.h"
#include "examples.h"
#include "files.h"
#include "harness.h"
#include "text/listing.h"
#include "text/trace.h"

namespace {

using lines = std::vector<std::string>;

lines split(const std::string& s) {
    lines v;
    for (std::size_t b = 0, e; (e = s.find('\n', b)) != std::string::npos; b = e + 1)
        v.push_back(s.substr(b, e - b + 1));
    return v;
}

lines got;
void collect(const char* p, std::size_t n) { got.emplace_back(p, n); }

// The eight registers as a trace line shows them.
std::string regs() {
    char t[80];
    std::snprintf(t, sizeof t, "AX=%04x BX=%04x CX=%04x DX=%04x SP=%04x BP=%04x SI=%04x DI=%04x", reg[AX], reg[BX],
                  reg[CX], reg[DX], reg[SP], reg[BP], reg[SI], reg[DI]);
    return t;
}

// The image offset at the start of a trace line.
int offset_of(const std::string& l) {
    const int v = static_cast<int>(std::stol(l.substr(l[0] == '-' ? 1 : 0, l.find(' ')), nullptr, 16));
    return l[0] == '-' ? -v : v;
}

struct program {
    std::string name;
    std::string image;
    std::string keys;
};

class step : public machine {
protected:
    void TearDown() override {
        trace_sink(nullptr);
        trace_nobreaks();
        machine::TearDown();
    }
    // A fresh machine with image loaded and keys waiting; gives the size.
    int fresh(const program& p) {
        SetUp();
        for (std::size_t i = 0; i < p.image.size(); ++i) filebuf[i] = static_cast<std::uint8_t>(p.image[i]);
        for (unsigned char c : p.keys) keyq.push_back(c);
        got.clear();
        return static_cast<int>(p.image.size());
    }
    // The trace file of a whole run, and its standard output.
    lines file_trace(const program& p, std::string& out) {
        const int size = fresh(p);
        const std::string path = in_scratch("step.trace");
        EXPECT_TRUE(trace_open(path.c_str()));
        try {
            trace_scan(size);
        } catch (const quitted&) {
        }
        out = machine::out();
        const std::string t = slurp(path);
        unlink(path.c_str());
        return split(t);
    }
    // The lines of the run taken n instructions at a time; after each stop
    // the registers are those of the last line, and the position is the
    // next instruction's.
    lines stepped(const program& p, long n, int flags, std::string& out) {
        const int size = fresh(p);
        trace_sink(collect);
        trace_start(size);
        try {
            for (int i = 0; i < 1000000; ++i) {
                const std::size_t before = got.size();
                const int why = trace_step(n, flags);
                if (why == stop_end) break;
                if (why == stop_dos) {
                    EXPECT_TRUE(flags & step_dos);
                    EXPECT_NE(got.back().find("  int 0x21  "), std::string::npos) << got.back();
                    EXPECT_LE(got.size() - before, static_cast<std::size_t>(n));
                } else {
                    EXPECT_EQ(why, stop_count);
                    EXPECT_EQ(got.size() - before, static_cast<std::size_t>(n));
                    for (std::size_t i = before; flags & step_dos && i < got.size(); ++i) {
                        EXPECT_EQ(got[i].find("  int 0x21  "), std::string::npos) << got[i];
                    }
                }
                EXPECT_NE(got.back().find(regs()), std::string::npos) << got.back();
            }
        } catch (const quitted&) {
        }
        trace_sink(nullptr);
        out = machine::out();
        return got;
    }
};

std::vector<program> programs() {
    return {
        {"hello", example("hello.com"), ""},
        {"trace", example("trace.com"), ""},
        {"illegal", example("illegal.com"), ""},
        {"breakpoint", example("breakpoint.com"), ""},
        {"printer", example("printer.com"), ""},
        {"keyecho", example("keyecho.com"), example("keyecho.in")},
        {"filter", example("filter.com"), example("filter.in")},
        {"keys to the end of input", "\xB4\x01\xCD\x21\xB4\x08\xCD\x21\xB4\x08\xCD\x21\xCD\x20", "a\r"},
        {"memory form", "\x89\x40\x12", ""},
        {"jump out of the buffer", "\xEB\x80", ""},
        {"end of image", "\x90\x90", ""},
        {"empty image", "", ""},
        {"loop guard", "\x90\xEB\xFD", ""},
        {"jump to itself", "\x90\xEB\xFE", ""},
    };
}

// One instruction at a time, a few at a time, and through the DOS calls:
// the same lines as the file, and the same standard output.
TEST_F(step, EveryWay_TheTraceFileLineForLine) {
    struct way {
        long n;
        int flags;
    };
    for (const program& p : programs()) {
        SCOPED_TRACE(p.name);
        std::string want_out;
        const lines want = file_trace(p, want_out);
        ASSERT_FALSE(want.empty());
        EXPECT_NE(want.back().find("  ; end: "), std::string::npos);
        for (const way w : {way{1, 0}, way{3, step_more}, way{1000, step_dos}, way{-1, 0}}) {
            SCOPED_TRACE(w.n);
            std::string out;
            EXPECT_EQ(stepped(p, w.n, w.flags, out), want);
            EXPECT_EQ(out, want_out);
        }
    }
}

// Each stop reports the next instruction's position: the offset of the
// next line, or the end of the image.
TEST_F(step, Position_IsTheNextLinesOffset) {
    const program p = programs()[5];  // keyecho
    const int size = fresh(p);
    trace_sink(collect);
    trace_start(size);
    EXPECT_EQ(trace_at(), 0);
    for (int i = 0; i < 20; ++i) {
        const int at = trace_at();
        ASSERT_EQ(trace_step(1, 0), stop_count);
        EXPECT_EQ(offset_of(got.back()), at);
    }
}

// A breakpoint stops before its instruction, and again each time the scan
// comes back to it; Run from there goes on, and a run in pieces stops at
// a breakpoint that a piece starts on.
TEST_F(step, Breakpoint_StopsBeforeItsOffsetEachTime) {
    const program wave = {"wave", example("wave.com"), ""};
    const int size = fresh(wave);
    trace_sink(collect);
    trace_start(size);
    ASSERT_EQ(trace_step(2, 0), stop_count);  // to the loop's INT 21h
    const int loop = trace_at();
    ASSERT_EQ(loop, 5);
    trace_break(loop, true);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(trace_step(-1, 0), stop_break);
        EXPECT_EQ(trace_at(), loop);
        EXPECT_NE(got.back().find(regs()), std::string::npos);
        EXPECT_EQ(trace_step(-1, step_more), stop_break);  // a piece that starts on it stops at once
        EXPECT_EQ(trace_step(1, 0), stop_count);           // a step runs it
        EXPECT_EQ(offset_of(got.back()), loop);
    }
    trace_break(loop, false);
    EXPECT_EQ(trace_step(5000, step_more), stop_count);
}

// With a breakpoint on trace.com's INT 21h, the run stops there, and Run
// then reaches the end: the lines are the file's.
TEST_F(step, Breakpoint_ThenRunToTheEnd) {
    const program p = programs()[1];
    std::string out;
    const lines want = file_trace(p, out);
    const int size = fresh(p);
    trace_sink(collect);
    trace_start(size);
    trace_break(0x0D, true);  // int 0x21
    ASSERT_EQ(trace_step(-1, 0), stop_break);
    EXPECT_EQ(trace_at(), 0x0D);
    EXPECT_EQ(got.size(), 4u);
    EXPECT_THROW(trace_step(-1, 0), quitted);
    EXPECT_EQ(got, want);
    EXPECT_EQ(trace_step(1, 0), stop_end);  // nothing runs after the end
    EXPECT_EQ(got, want);
}

// Offsets outside the buffer are no breakpoints; the position of a run
// that leaves the buffer is reported as it is.
TEST_F(step, OutsideTheBuffer) {
    trace_break(-1, true);
    trace_break(0x10000, true);
    const int size = fresh({"jump back", "\xEB\x80", ""});
    trace_sink(collect);
    trace_start(size);
    EXPECT_EQ(trace_step(1, 0), stop_count);
    EXPECT_EQ(trace_at(), -0x7E);
    EXPECT_EQ(trace_step(1, step_more), stop_end);
    EXPECT_EQ(got.back().substr(0, 6), "-007e ");
}

// The listing's lines begin as the trace lines of the same instructions.
TEST_F(step, Listing_ColumnsOfTheTraceLines) {
    const program p = programs()[1];  // trace.com: no jumps
    std::string out;
    const lines want = file_trace(p, out);
    list_start(static_cast<int>(p.image.size()));
    char t[128];
    int pos = list_next(0);
    for (std::size_t i = 0; i + 1 < want.size(); ++i) {  // the end line has no instruction
        ASSERT_EQ(pos, offset_of(want[i]));
        const int n = list_line(t, sizeof t, pos);
        EXPECT_EQ(want[i].compare(0, static_cast<std::size_t>(n), t), 0) << want[i] << "\n" << t;
        EXPECT_EQ(want[i][static_cast<std::size_t>(n)], ' ');
        pos = list_next(pos + 1);
    }
}

// The whole listing, one line per listed start.
lines listing() {
    lines v;
    char t[128];
    for (int p = list_next(0); p >= 0; p = list_next(p + 1)) {
        list_line(t, sizeof t, p);
        v.emplace_back(t);
    }
    return v;
}

// A jump into the middle of a listed instruction: its first bytes become
// db lines, the listing is disassembled anew from the position until it
// meets a listed start, and the scan position is a listed start at each
// step. A jump back to a cut byte redoes it again.
TEST_F(step, Listing_RedoneAfterAJumpIntoAnInstruction) {
    const program p = {"middle",
                       std::string("\xEB\x01"      // 0000 jmp short 0x103
                                   "\xB8\xB4\x02"  // 0002 mov ax,0x2b4 (b4 02 at 0003: mov ah,0x2)
                                   "\xB2\x41"      // 0005 mov dl,0x41
                                   "\xCD\x21"      // 0007 int 0x21
                                   "\xEB\xF7",     // 0009 jmp short 0x102
                                   11),
                       ""};
    const int size = fresh(p);
    list_start(size);
    EXPECT_EQ(listing(), (lines{
                             "0000 0100  eb 01         jmp short 0x103",
                             "0002 0102  b8 b4 02      mov ax,0x2b4",
                             "0005 0105  b2 41         mov dl,0x41",
                             "0007 0107  cd 21         int 0x21",
                             "0009 0109  eb f7         jmp short 0x102",
                         }));
    EXPECT_FALSE(list_at(0));
    EXPECT_TRUE(list_at(3));
    const lines redone = {
        "0000 0100  eb 01         jmp short 0x103", "0002 0102  b8            db 0xb8",
        "0003 0103  b4 02         mov ah,0x2",      "0005 0105  b2 41         mov dl,0x41",
        "0007 0107  cd 21         int 0x21",        "0009 0109  eb f7         jmp short 0x102",
    };
    EXPECT_EQ(listing(), redone);
    EXPECT_FALSE(list_at(3));
    EXPECT_TRUE(list_at(2));  // back to the cut byte: the whole mov again
    EXPECT_EQ(listing()[1], "0002 0102  b8 b4 02      mov ax,0x2b4");
    EXPECT_EQ(listing().size(), 5u);

    // Stepped, with the listing made to follow: each position is listed.
    list_start(size);
    trace_sink(collect);
    trace_start(size);
    for (int i = 0; i < 12; ++i) {
        list_at(trace_at());
        EXPECT_EQ(list_next(trace_at()), trace_at());
        ASSERT_EQ(trace_step(1, 0), stop_count);
    }
    EXPECT_EQ(got[1].substr(0, 40), "0003 0103  b4 02         mov ah,0x2     ");
}

// Past the image the listing takes the one instruction the scan reached;
// outside the buffer nothing is listed.
TEST_F(step, Listing_PastTheImage) {
    const int size = fresh({"jump past", "\xEB\x10", ""});
    list_start(size);
    EXPECT_EQ(listing().size(), 1u);
    EXPECT_TRUE(list_at(0x12));
    EXPECT_EQ(listing().back(), "0012 0112  00            db 0x0");
    EXPECT_FALSE(list_at(-0x7E));
    EXPECT_FALSE(list_at(0x10000));
    EXPECT_EQ(list_next(0x13), -1);
}

// Runs an image step by step as the debugger does (the listing made to
// follow the scan) and checks that each traced instruction's line begins
// with its listed line, then the padding. Gives the lines checked.
int listed_as_traced(int size) {
    list_start(size);
    trace_sink(collect);
    trace_start(size);
    int checked = 0;
    for (int i = 0; i < 100000; ++i) {
        const int p = trace_at();
        list_at(p);
        char t[128];
        const int n = list_line(t, sizeof t, p);
        const std::size_t before = got.size();
        bool over = false;
        try {
            over = trace_step(1, 0) == stop_end;
        } catch (const quitted&) {
            over = true;
        }
        // At the image size the line has no instruction, and outside the
        // buffer nothing is listed.
        if (p != size && p >= 0 && p < 0x10000 && got.size() > before) {
            const std::string& l = got[before];
            EXPECT_EQ(offset_of(l), p);
            EXPECT_GT(n, 0) << l;
            EXPECT_EQ(l.compare(0, static_cast<std::size_t>(n), t), 0) << l << "\n" << t;
            EXPECT_EQ(l[static_cast<std::size_t>(n)], ' ') << l;
            ++checked;
        }
        if (over) break;
    }
    trace_sink(nullptr);
    return checked;
}

// Jumps from offset 0 up to pos: the bytes between them stay 0.
void jumps_to(int pos) {
    for (int at = 0; at != pos;) {
        const int hop = pos - at - 2 < 0x7F ? pos - at - 2 : 0x7F;
        filebuf[static_cast<unsigned>(at)] = 0xEB;
        filebuf[static_cast<unsigned>(at + 1)] = static_cast<std::uint8_t>(hop);
        at += 2 + hop;
    }
}

// Every opcode, and every ModRM byte of 87, 88, 89 and 8B, at an odd offset;
// every opcode, and a ModRM byte of each form, as the image's last bytes
// (an instruction cut by the image's end and the buffer's): the listing's
// line is the trace line's columns.
TEST_F(step, Listing_EveryOpcodeAndModrm_TheTraceLinesColumns) {
    struct where {
        const char* name;
        int pos;     // the instruction's offset
        int size;    // the image size
        bool every;  // every ModRM byte, else one of each form
    };
    const where places[] = {
        {"odd offset", 0x101, 0x105, true},
        {"last 3 bytes", 0xFFFC, 0xFFFF, false},
        {"last 2 bytes", 0xFFFD, 0xFFFF, false},
        {"last byte", 0xFFFE, 0xFFFF, false},
    };
    const std::vector<int> forms = {0x00, 0x06, 0x46, 0x86, 0xC0, 0x3E, 0x7F, 0xBE};
    int checked = 0;
    for (const where& w : places) {
        SCOPED_TRACE(w.name);
        for (int op = 0; op < 256; ++op) {
            const bool modrm = op == 0x87 || op == 0x88 || op == 0x89 || op == 0x8B;
            const int count = !modrm ? 1 : w.every ? 256 : static_cast<int>(forms.size());
            for (int i = 0; i < count; ++i) {
                const int m = !modrm || w.every ? i : forms[static_cast<std::size_t>(i)];
                SCOPED_TRACE(op * 256 + m);
                SetUp();
                got.clear();
                jumps_to(w.pos);
                // The operand bytes vary with the ModRM byte: displacements
                // of 0, small, negative and large.
                const int bytes[] = {op, modrm ? m : 0x21, m * 7 & 0xFF, m ^ 0x80};
                for (int i = 0; i < 4 && w.pos + i < w.size; ++i)
                    filebuf[static_cast<unsigned>(w.pos + i)] = static_cast<std::uint8_t>(bytes[i]);
                checked += listed_as_traced(w.size);
            }
        }
    }
    EXPECT_GT(checked, 4 * 256 + 3 * 255);
}

}  // namespace

// The page's way back, natively: the debugger keeps each instruction's raw
// state and formats its line only when asked (trace_keep, trace_format);
// to go back it puts the registers, the position and the console as they
// were at a checkpoint (con_mark_now, trace_goto, con_back) and runs on
// from there to the instruction wanted with the output muted. Keys come
// from a file on standard input, as the page's Input box gives them, so a
// key read after the checkpoint is read again from the same place.
namespace {

struct state {
    int pos;
    std::uint16_t reg[8];
    int ah;
    bool ended;
};
std::vector<state> kept_states;
void keep_state(int pos, int ah) {
    state s{pos, {}, ah, fetch(pos) == 0xCD && con_ended()};
    std::memcpy(s.reg, reg.data(), sizeof s.reg);
    kept_states.push_back(s);
}

bool muted;
std::string written;
void write_unless_muted(const char* p, std::size_t n) {
    if (!muted) written.append(p, n);
}

lines formatted(std::size_t n) {
    lines v;
    for (std::size_t i = 0; i < n && i < kept_states.size(); ++i) {
        const state& s = kept_states[i];
        char l[320];
        v.emplace_back(l, static_cast<std::size_t>(trace_format(l, sizeof l, s.pos, s.ah, s.reg, s.ended)));
    }
    return v;
}

struct checkpoint {
    long n;
    int at;
    std::array<std::uint16_t, 8> reg;
    con_mark con;
};

// Where a run stands: what a step back must give again.
struct point {
    std::array<std::uint16_t, 8> reg;
    int at;
    std::uint64_t count;
    lines history;
    bool operator==(const point&) const = default;
};
point here(std::size_t n) { return {reg, trace_at(), con_count(), formatted(n)}; }

// What the program wrote so far.
std::string so_far() {
    con_flush();
    return written;
}

// Where two texts first differ, for a failure that shows it briefly.
std::string differ(const std::string& a, const std::string& b) {
    if (a == b) return "";
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}
std::string differ(const lines& a, const lines& b) {
    if (a == b) return "";
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return std::to_string(a.size()) + " and " + std::to_string(b.size()) + " lines, first difference at " +
           std::to_string(i) + ": " + (i < a.size() ? a[i] : "none") + " / " + (i < b.size() ? b[i] : "none");
}

}  // namespace

class back : public step {
protected:
    int saved = -1;
    void TearDown() override {
        trace_keep(nullptr);
        trace_record(nullptr, nullptr);
        con_back({0, -1, -1, false});  // no key read ahead is left for the next test
        if (saved >= 0) {
            dup2(saved, 0);
            close(saved);
        }
        step::TearDown();
    }
    // A fresh machine whose keys are p.keys in a file on standard input,
    // read from its start, with the program's output in written.
    int begin(const program& p) {
        program bare = p;
        bare.keys.clear();
        const int size = fresh(bare);
        con_keys(nullptr);
        if (saved < 0) saved = dup(0);
        const int fd = open_input("back.keys", p.keys);
        dup2(fd, 0);
        close(fd);
        unlink(in_scratch("back.keys").c_str());
        con_back({0, -1, -1, false});  // nothing read yet
        con_sink(write_unless_muted);
        written.clear();
        kept_states.clear();
        trace_sink(collect);
        trace_keep(keep_state);
        trace_start(size);
        return size;
    }
    // Runs n more instructions; false when the run ended on the way.
    static bool run(long n) {
        try {
            if (n != 0 && trace_step(n, 0) == stop_end) return false;
        } catch (const quitted&) {
            return false;
        }
        return true;
    }
    // The instructions the run makes before it ends, at most cap.
    std::size_t length(const program& p, long cap) {
        begin(p);
        run(cap);
        return kept_states.size();
    }
};

TEST_F(back, StepBack_IsTheRunForwardToThatPoint) {
    std::string echo;  // keyecho's keys, then its 00h: a long key file, read in several pieces
    std::mt19937 rnd(7);
    for (int i = 0; i < 100000; ++i) echo += static_cast<char>(' ' + rnd() % 95);
    echo += '\0';
    const std::vector<program> cases = {
        {"keyecho", example("keyecho.com"), echo},
        {"filter", example("filter.com"), example("filter.in")},
        {"keys to the end of input", "\xB4\x01\xCD\x21\xB4\x08\xCD\x21\xB4\x08\xCD\x21\xCD\x20", "a\r"},
        {"wave", example("wave.com"), ""},
        {"trace", example("trace.com"), ""},
    };
    constexpr long cap = 400000;
    for (const program& p : cases) {
        SCOPED_TRACE(p.name);
        const std::size_t len = length(p, cap);
        ASSERT_GT(len, 4u);
        for (int round = 0; round < 6; ++round) {
            // N steps, a checkpoint at the first instruction from there on
            // that restarts the loop guard, M more, then back to t.
            const long last = static_cast<long>(len) - 2;  // the run has not ended there
            long n = static_cast<long>(rnd() % static_cast<unsigned>(last));
            const long m = static_cast<long>(rnd() % static_cast<unsigned>(last - n + 1));
            begin(p);
            std::vector<checkpoint> marks = {{0, 0, reg, con_mark_now()}};
            ASSERT_TRUE(run(n));
            ASSERT_EQ(kept_states.size(), static_cast<std::size_t>(n));
            while (n < last && (n == 0 || !restarts_guard(kept_states.back().pos))) {
                ASSERT_TRUE(run(1));
                ++n;
            }
            if (n > 0 && restarts_guard(kept_states.back().pos)) marks.push_back({n, trace_at(), reg, con_mark_now()});
            const long end = std::min(n + m, last);
            ASSERT_TRUE(run(end - n));
            const std::string ahead = so_far();
            const long t = static_cast<long>(rnd() % static_cast<unsigned>(end + 1));
            SCOPED_TRACE("N " + std::to_string(n) + " end " + std::to_string(end) + " back to " + std::to_string(t));

            // Back, as the page's debugger goes back.
            std::size_t i = marks.size() - 1;
            while (i > 0 && marks[i].n > t) --i;
            const checkpoint c = marks[i];
            reg = c.reg;
            trace_goto(c.at);
            con_back(c.con);
            new_epoch();
            kept_states.resize(static_cast<std::size_t>(c.n));
            muted = true;
            const bool ran = run(t - c.n);
            con_flush();
            muted = false;
            ASSERT_TRUE(ran);
            const point went_back = here(static_cast<std::size_t>(t));
            EXPECT_EQ(written, ahead.substr(0, written.size())) << "written while muted";
            written = ahead.substr(0, static_cast<std::size_t>(con_count()));  // the page keeps the bytes up to there
            // Then on to the end (or the cap) from there, keys read again.
            run(cap - t);
            const std::string rest = so_far();

            // A fresh run to t, and on.
            begin(p);
            ASSERT_TRUE(run(t));
            const point fresh_at = here(static_cast<std::size_t>(t));
            EXPECT_EQ(went_back.reg, fresh_at.reg);
            EXPECT_EQ(went_back.at, fresh_at.at);
            EXPECT_EQ(went_back.count, fresh_at.count);
            EXPECT_EQ(differ(went_back.history, fresh_at.history), "");
            EXPECT_EQ(differ(ahead.substr(0, fresh_at.count), so_far()), "");
            run(cap - t);
            EXPECT_EQ(differ(rest, so_far()), "") << "run on from there, keys read again";
        }
    }
}

// The lines formatted from the raw states are the trace file's.
TEST_F(back, KeptStates_FormatAsTheTraceFile) {
    for (const program& p : programs()) {
        SCOPED_TRACE(p.name);
        std::string out;
        const lines want = file_trace(p, out);
        begin(p);
        run(-1);
        lines have = formatted(kept_states.size());
        if (!got.empty()) have.push_back(got.back());  // the last line goes to the sink
        EXPECT_EQ(differ(have, want), "");
        EXPECT_EQ(differ(so_far(), out), "");
        con_back({0, -1, -1, false});  // no key read ahead is left for the test seam
    }
}

// The page's ring in place keeps what the callback is given, instruction
// for instruction, wrapping; its mark calls back after the instruction it
// names and after each one until it is moved on; its reads are the key
// reads run.
namespace {
trace_ring* the_ring;
std::vector<std::int64_t> marks_seen, reads_seen;
void on_mark(int, int) {
    marks_seen.push_back(the_ring->count);
    if (marks_seen.size() % 3 != 0) the_ring->mark += 777;  // else called again next time
}
void on_read(std::int64_t n) { reads_seen.push_back(n); }
}  // namespace

TEST_F(back, Ring_KeepsWhatTheCallbackIsGiven) {
    const std::vector<program> cases = {
        {"keyecho", example("keyecho.com"), "hello, world\r\x00\x48 and more\x1b"},
        {"filter", example("filter.com"), example("filter.in")},
        {"keys to the end of input", "\xB4\x01\xCD\x21\xB4\x08\xCD\x21\xB4\x08\xCD\x21\xCD\x20", "a\r"},
        {"wave", example("wave.com"), ""},
    };
    constexpr long cap = 50000;
    for (const program& p : cases) {
        SCOPED_TRACE(p.name);
        const std::size_t len = length(p, cap);
        ASSERT_GT(len, 4u);
        std::vector<std::int64_t> want_reads;
        for (std::size_t i = 0; i < len; ++i) {
            const state& s = kept_states[i];
            if (fetch(s.pos) == 0xCD && fetch(s.pos + 1) == 0x21 && (s.ah == 0x01 || s.ah == 0x08))
                want_reads.push_back(static_cast<std::int64_t>(i));
        }
        const std::vector<state> want = kept_states;
        for (const long size : {1L, 5L, 64L}) {
            std::vector<trace_rec> rec(static_cast<std::size_t>(size));
            trace_ring ring{rec.data(), size, 0, 0, 10, on_read};
            the_ring = &ring;
            marks_seen.clear();
            reads_seen.clear();
            begin(p);
            trace_keep(nullptr);
            trace_record(&ring, on_mark);
            run(cap);
            trace_record(nullptr, nullptr);
            ASSERT_EQ(ring.count, static_cast<std::int64_t>(len));
            for (std::int64_t i = std::max<std::int64_t>(0, ring.count - size); i < ring.count; ++i) {
                const trace_rec& r = rec[static_cast<std::size_t>(i % size)];
                const state& s = want[static_cast<std::size_t>(i)];
                EXPECT_EQ(r.pos, s.pos) << i;
                EXPECT_EQ(std::memcmp(r.reg, s.reg, sizeof r.reg), 0) << i;
                EXPECT_EQ(r.ah, s.ah) << i;
                EXPECT_EQ(r.ended != 0, s.ended) << i;
            }
            EXPECT_EQ(reads_seen, want_reads);
            std::vector<std::int64_t> want_marks;
            for (std::int64_t n = 1, mark = 10; n <= ring.count; ++n) {
                if (n < mark) continue;
                want_marks.push_back(n);
                if (want_marks.size() % 3 != 0) mark += 777;
            }
            EXPECT_EQ(marks_seen, want_marks);
            con_back({0, -1, -1, false});
        }
    }
}
