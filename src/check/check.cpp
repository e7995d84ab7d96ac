// The checker's run: the scan loop (engine.h) with hooks that count the
// instructions and the output, stop at the limits and at a key read past
// the end of the input; the end's exit jumps back here.
#include "check/check.h"

#include <algorithm>
#include <csetjmp>

#include "console/capture.h"
#include "console/console.h"
#include "console/seam.h"
#include "engine/engine.h"
#include "machine/dos.h"
#include "machine/end.h"
#include "machine/x86.h"

namespace {

// The run under way. Static, as a jump back from end leaves the frames
// between it and the setjmp.
struct run_state {
    const ex_test* t;
    std::string out;     // the program's bytes as they leave the console, up to the limit
    std::uint64_t from;  // con_count() at the start
    std::uint64_t mark;  // con_count() before the instruction at hand
    std::uint64_t n;     // instructions passed by the guard
    int cur;             // the instruction at hand
    int func;            // AH before it
    int why;             // an end_kind when the hooks stopped the run
    std::size_t key;     // the next key of the input
} now;

std::jmp_buf back;

[[noreturn]] void jump_back(int) { std::longjmp(back, 1); }

void take(const char* p, std::size_t n) {
    const std::size_t room = now.t->limit.output > now.out.size() ? now.t->limit.output - now.out.size() : 0;
    now.out.append(p, std::min(n, room));
}

int next_key() {
    if (now.key >= now.t->input.size()) return -1;
    return static_cast<unsigned char>(now.t->input[now.key++]);
}

// The hooks: the instruction limit before an instruction, the output
// limit and the end of input after it.
struct counting {
    bool before(int pos) {
        if (now.n == now.t->limit.instructions) {
            now.why = end_limit;
            return false;
        }
        now.cur = pos;
        now.mark = con_count();
        return true;
    }
    void guarded(int) {
        ++now.n;
        now.func = reg[AX] >> 8;
    }
    bool after(int at, int) {
        if (con_count() - now.from > now.t->limit.output) {
            now.why = end_limit;
            return true;
        }
        if (dos_reads_key(now.func) && con_ended() && calls_dos(at)) {
            now.why = end_input;
            now.cur = at;
            return true;
        }
        return false;
    }
};

// Runs the loaded image; gives the end_kind. Apart, so that nothing of
// the caller's frame lives across the jump.
int go(int size) {
    int pos = 0;
    counting h;
    now.why = end_limit;
    switch (scan_until(pos, size, h)) {
    case scan_size: now.cur = pos; return end_image;
    case scan_bad:  // the guard let it pass, but it did not run
        --now.n;
        now.cur = pos;
        return end_illegal;
    default: break;
    }
    if (now.why == end_limit) now.cur = pos;
    return now.why;
}

int ended_how() {
    switch (end_how()) {
    case term_normal: return end_terminated;
    case term_int3: return end_breakpoint;
    default: return end_endless;  // the only other way end is reached in a run
    }
}

void compare(const ex_test& t, check_result& r) {
    r.end_ok = r.end == t.end;
    if (t.has_output) {
        const std::string& a = t.output;
        const std::string& b = r.output;
        const std::size_t k = std::min(a.size(), b.size());
        std::size_t i = 0;
        while (i < k && a[i] == b[i]) ++i;
        r.output_ok = i == a.size() && i == b.size();  // at a limit, the bytes kept up to it
        r.diff = i;
    }
    for (const ex_reg& g : t.regs) {
        if (check_reg(r, g.code) != g.value) r.regs_ok = false;
    }
    r.pass = r.end_ok && r.output_ok && r.regs_ok;
}

}  // namespace

unsigned check_reg(const check_result& r, int code) {
    const unsigned w = r.regs[static_cast<unsigned>(code & 3)];
    return code < 8 ? r.regs[static_cast<unsigned>(code)] : code < 12 ? w & 0xFF : w >> 8;
}

check_result check_run(const std::uint8_t* image, std::size_t size, const ex_test& t) {
    check_result r;
    if (size > 0xFFFF) {
        r.end = end_notcom;
        r.end_ok = false;
        return r;
    }
    x86_reset();
    std::copy(image, image + size, filebuf.begin());
    con_discard();
    now.t = &t;
    now.out.clear();
    now.key = 0;
    now.n = 0;
    now.cur = 0;
    now.func = 0;
    now.from = now.mark = con_count();
    const con_sink_fn sink_was = con_sink(take);
    con_keys(next_key);
    const quit_fn quit_was = end_quit(jump_back);
    // setjmp's value only picks the branch: nothing set before it is read after the jump
    // but run, which is static.
    if (setjmp(back) == 0) {
        r.end = go(static_cast<int>(size));
        now.mark = con_count();
    } else {
        r.end = ended_how();  // end wrote its message after the program's bytes (mark)
    }
    con_flush();
    end_quit(quit_was);
    con_keys(nullptr);
    con_sink(sink_was);
    r.at = now.cur;
    r.instructions = now.n;
    r.bytes = now.mark - now.from;
    now.out.resize(std::min<std::uint64_t>(now.out.size(), r.bytes));
    r.output.swap(now.out);
    r.regs = reg;
    compare(t, r);
    return r;
}

std::vector<check_result> check_image(const std::uint8_t* image, std::size_t size, const exercise& ex) {
    if (size > 0xFFFF) return {check_run(image, size, ex.tests.front())};  // end_notcom, for the whole file
    std::vector<check_result> all;
    for (const ex_test& t : ex.tests) all.push_back(check_run(image, size, t));
    return all;
}

std::vector<check_result> check_source(std::string_view text, const exercise& ex) {
    asm_out a = assemble(text);
    if (!a.ok()) {
        check_result r;
        r.end = end_asm;
        r.end_ok = false;
        r.errors = std::move(a.diags);
        return {r};
    }
    return check_image(a.bytes.data(), a.bytes.size(), ex);
}
