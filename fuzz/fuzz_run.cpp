// libFuzzer target over a whole run. An input is a COM image, optionally
// followed by "KEYS:" and the bytes that key reads give. Each input is
// loaded through a memory file by load, then run three times: by a copy of
// the scan loop under a step budget that checks every instruction against
// a small model written from the opcode and DOS tables; when that run
// ended within the budget, once more by scan itself, whose output and
// registers must match byte for byte; and by the translating engine, whose
// output must match the scan loop's byte for byte (for a run that never
// ends, the first 1 MiB of it) and whose registers must match at the end.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/tamrel.h"
#include "console/console.h"
#include "console/seam.h"
#include "engine/engine.h"
#include "machine/end.h"
#include "machine/x86.h"

namespace {

using regs = std::array<std::uint16_t, 8>;

// end's last step jumps back here instead of ending the process.
struct quitted {
    int status;
};
[[noreturn]] void throw_quit(int status) { throw quitted{status}; }

// A run stops after this many instructions or this much output: programs
// that print or read keys in a loop run for ever.
constexpr long step_budget = 1 << 18;
constexpr std::size_t out_budget = 1 << 20;

// A run that never ends is followed this far by the scan loop (without
// the model) when the translating engine has written more than the copy.
constexpr long long_budget = 1 << 22;

std::string out;  // everything the run wrote
bool over;        // out has reached the budget

// The translating engine's run stops by these, thrown from the sink.
struct full {};   // it has written out_budget bytes
struct idled {};  // it can never write or end again
bool xlating;     // the run is the translating engine's

void check(bool ok, const char* what, int pos);

void sink(const char* p, std::size_t n) {
    if (!p) {
        check(xlating && n == 0, "con_idle outside the translating engine", 0);
        throw idled{};
    }
    out.append(p, n);
    if (out.size() >= out_budget) {
        over = true;
        if (xlating) throw full{};
    }
}

const std::uint8_t* keyp;
std::size_t keyn, keyi;

int nextkey() { return keyi < keyn ? keyp[keyi++] : -1; }

int memfd = -1;
char path[64];

std::array<std::uint8_t, 0x10000> image;  // filebuf as loaded

[[noreturn]] void fail(const char* what, int pos) {
    std::fprintf(stderr, "tamrel_fuzz: %s (scan position %d)\n", what, pos);
    std::abort();
}

void check(bool ok, const char* what, int pos = 0) {
    if (!ok) fail(what, pos);
}

// Nothing of an earlier input may be left: x86_reset must zero reg,
// filebuf and the loop guard.
const decltype(seen) zero_seen{};
const decltype(filebuf) zero_buf{};

void reset() {
    x86_reset();
    con_discard();
    con_keys(nextkey);  // also forgets an earlier end of input
    con_sink(sink);
    xlating = false;
    keyi = 0;
    out.clear();
    over = false;
    check(reg == regs{}, "x86_reset left a register set");
    check(std::memcmp(filebuf.data(), zero_buf.data(), sizeof filebuf) == 0, "x86_reset left filebuf set");
    check(std::memcmp(seen.data(), zero_seen.data(), sizeof seen) == 0 && epoch == 1,
          "x86_reset left the loop guard set");
}

// Puts the image into the memory file and loads it the way the product does.
int load_image(const std::uint8_t* p, std::size_t n) {
    check(ftruncate(memfd, 0) == 0, "ftruncate");
    for (std::size_t done = 0; done < n;) {
        const ssize_t w = pwrite(memfd, p + done, n - done, static_cast<off_t>(done));
        check(w > 0, "pwrite");
        done += static_cast<std::size_t>(w);
    }
    return load(path);
}

// ------------------------------------------------- the model of one step
int byte(int pos) { return pos >= 0 && pos < 0x10000 ? image[static_cast<unsigned>(pos)] : 0; }
unsigned word(int pos) { return static_cast<unsigned>(byte(pos) + 256 * byte(pos + 1)); }

int half(const regs& r, int code) {
    const unsigned w = r[static_cast<unsigned>(code % 4)];
    return static_cast<int>(code < 4 ? w % 256 : w / 256);
}
void sethalf(regs& r, int code, int v) {
    std::uint16_t& w = r[static_cast<unsigned>(code % 4)];
    w = static_cast<std::uint16_t>(code < 4 ? (w / 256) * 256 + v : v * 256 + w % 256);
}

// The length of each supported opcode from the table; 0 for the rest.
// CC gives no step (it ends the run); EB's step is 2 + displacement.
int length(int op) {
    if (op >= 0x90 && op <= 0x93) return 1;
    if (op >= 0xB0 && op <= 0xB7) return 2;
    if (op >= 0xB8 && op <= 0xBB) return 3;
    switch (op) {
    case 0x87:
    case 0x88:
    case 0x89:
    case 0xCD:
    case 0xEB: return 2;
    case 0xA1: return 3;
    case 0x8B: return 4;
    case 0xCC: return -1;
    default: return 0;
    }
}

std::string text(const char* fmt, unsigned v) {
    char t[64];
    std::snprintf(t, sizeof t, fmt, v);
    return t;
}

// Checks an instruction that returned: its step, the registers it changed
// (from before to now) and the bytes it wrote, against the tables.
void verify(int pos, int step, const regs& before, std::string_view wrote, std::size_t k0) {
    const int op = byte(pos);
    check(op == fetch(pos), "fetch disagrees with the loaded image", pos);
    check(step >= -126 && step <= 129, "step outside -126..129", pos);
    const int len = length(op);
    if (step == 0) {
        check(len == 0, "step 0 for a supported opcode", pos);
        check(reg == before, "an unsupported opcode changed a register", pos);
        check(wrote.empty(), "an unsupported opcode wrote output", pos);
        check(keyi == k0, "an unsupported opcode read a key", pos);
        return;
    }
    check(len > 0, "a step for an unsupported or ending opcode", pos);
    check(step == (op == 0xEB ? 2 + static_cast<std::int8_t>(byte(pos + 1)) : len), "wrong step", pos);
    regs want = before;
    std::string shown;
    std::size_t keys = 0;
    const int m = byte(pos + 1);
    const int dst = m % 8, src = m / 8 % 8;
    switch (op) {
    case 0x87:  // XCHG r16, r/m16
        if (m >= 0xC0) std::swap(want[static_cast<unsigned>(dst)], want[static_cast<unsigned>(src)]);
        break;
    case 0x88:  // MOV r/m8, r8
        if (m >= 0xC0) sethalf(want, dst, half(before, src));
        break;
    case 0x89:  // MOV r/m16, r16
        if (m >= 0xC0) want[static_cast<unsigned>(dst)] = before[static_cast<unsigned>(src)];
        break;
    case 0x8B:  // MOV r16, [addr16]: the direct-address ModRM values set r16
        if (m % 8 == 6 && m < 0x40) want[static_cast<unsigned>(src)] = static_cast<std::uint16_t>(word(pos + 2));
        shown = text("MOV_X_P: %04x\n", word(pos + 2));
        break;
    case 0x91:
    case 0x92:
    case 0x93: std::swap(want[AX], want[static_cast<unsigned>(op - 0x90)]); break;
    case 0xA1:
        want[AX] = static_cast<std::uint16_t>(word(pos + 1));
        shown = text("MOV_AX_P: %04x\n", word(pos + 1));
        break;
    case 0xCD: {
        check(m != 0x03 && m != 0x20, "INT 3 or INT 20h returned", pos);
        if (m != 0x21) break;
        const int ah = before[AX] / 256;
        const int key = k0 < keyn ? keyp[k0] : -1;
        switch (ah) {
        case 0x00: fail("INT 21h function 00h returned", pos);
        case 0x01:
        case 0x08:
            keys = key >= 0;
            if (key >= 0) want[AX] = static_cast<std::uint16_t>(key);
            if (key >= 0 && ah == 0x01) shown = std::string(1, static_cast<char>(key));
            break;
        case 0x02: shown = std::string(1, static_cast<char>(before[DX] % 256)); break;
        case 0x05: shown = "Write fault error writing device PRN\n"; break;
        case 0x09:
            for (unsigned i = before[DX] >= 0x100 ? before[DX] - 0x100u : 0x10000; i < 0x10000 && image[i] != '$'; ++i)
                shown += static_cast<char>(image[i]);
            break;
        default: break;
        }
        break;
    }
    default:
        if (op >= 0xB0 && op <= 0xB7) sethalf(want, op - 0xB0, m);
        if (op >= 0xB8 && op <= 0xBB)
            want[static_cast<unsigned>(op - 0xB8)] = static_cast<std::uint16_t>(word(pos + 1));
        break;  // 90, EB: nothing
    }
    check(reg == want, "registers differ from the model", pos);
    check(wrote == shown, "output differs from the model", pos);
    check(keyi == k0 + keys, "key reads differ from the model", pos);
}

// Positions visited since the last INT 21h call or trace line: a second
// visit is the endless loop that guard must stop.
constexpr int bias = 256;
std::array<bool, 0x10000 + 2 * bias> visited;
std::vector<int> marks;

void forget() {
    for (int i : marks) visited[static_cast<unsigned>(i)] = false;
    marks.clear();
}

enum class how { size, report, ended, budget };

// Where the last instruction began and how far the output had got then,
// for the checks after an end through end().
int at;
bool guarding;
std::size_t out0;

// The scan loop of the product, step for step, with guard, plus the budget
// and the checks. Output is flushed after each instruction so that each
// instruction's bytes can be told apart.
int last;  // where mirror stopped on its budget

how mirror(int size) {
    int pos = 0;
    for (long n = 0; pos != size; ++n) {
        if (n == step_budget || over) {
            last = pos;
            return how::budget;
        }
        check(pos >= -126 && pos <= 0xFFFF + 129, "scan position outside the guard's range", pos);
        const unsigned v = static_cast<unsigned>(pos + bias);
        at = pos;
        out0 = out.size();
        guarding = true;
        guard(pos);
        guarding = false;
        check(!visited[v], "the loop guard missed a repeated position", pos);
        visited[v] = true;
        marks.push_back(static_cast<int>(v));
        const regs before = reg;
        const std::size_t k0 = keyi;
        const int step = parse(pos);
        con_flush();
        verify(pos, step, before, std::string_view(out).substr(out0), k0);
        const int op = byte(pos);
        if (op == 0xA1 || op == 0x8B || (op == 0xCD && byte(pos + 1) == 0x21)) forget();
        if (step == 0) {
            illegal(pos);
            return how::report;
        }
        pos += step;
    }
    return how::size;
}

// After an end through end(): the instruction (or the guard) that ended
// the run must be one that ends it, and its output must be its message.
void verify_end() {
    const std::string_view wrote = std::string_view(out).substr(out0);
    const int op = byte(at), v = byte(at + 1);
    const std::string endless = text("tamrel: [endless loop]@%04x\n", static_cast<unsigned>(at));
    if (guarding) {
        check(visited[static_cast<unsigned>(at + bias)], "the loop guard stopped a position seen for the first time",
              at);
        check(wrote == endless, "wrong endless-loop message", at);
    } else if (op == 0xCC || (op == 0xCD && v == 0x03)) {
        check(wrote == "tamrel: [breakpoint]@int3\n", "wrong breakpoint message", at);
    } else if ((op == 0xCD && v == 0x20) || (op == 0xCD && v == 0x21 && reg[AX] / 256 == 0)) {
        check(wrote == "\nProgram terminated normally\n", "wrong termination message", at);
    } else if (op == 0xEB && v == 0xFE) {
        check(wrote == endless, "wrong message for a jump to itself", at);
    } else {
        fail("the run ended at an instruction that does not end it", at);
    }
}

// Goes on from where mirror stopped, as scan does, until the output has
// reached want bytes or the longer budget is spent.
void follow(int size, std::size_t want) {
    struct hooks {
        std::size_t want;
        long n = step_budget;
        bool before(int) {
            if (out.size() >= want || n >= long_budget) return false;
            if (n++ % 4096 == 0) con_flush();
            return true;
        }
        void guarded(int) {}
        bool after(int, int) { return false; }
    } h{want};
    int pos = last;
    if (scan_until(pos, size, h) == scan_bad) illegal(pos);
}

enum class ends { returned, quitted, full, idled };

// The translating engine over the same image and keys.
ends by_translation(const std::uint8_t* data, std::size_t cut, int mode) {
    reset();
    const int n = load_image(data, cut);
    xlating = true;
    ends e = ends::returned;
    try {
        translate(n, mode);
        con_flush();
    } catch (const quitted& q) {
        check(q.status == 0, "exit status not 0");
        e = ends::quitted;
    } catch (const full&) {
        e = ends::full;
    } catch (const idled&) {
        e = ends::idled;
    }
    xlating = false;
    check(std::equal(image.begin(), image.end(), filebuf.begin()), "filebuf was written by the translating engine");
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memfd = memfd_create("tamrel-fuzz", 0);
    check(memfd >= 0, "memfd_create");
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", memfd);
    con_sink(sink);
    end_quit(throw_quit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = std::min(all.find("KEYS:"), size);
    keyp = data + std::min(cut + 5, size);
    keyn = size - std::min(cut + 5, size);

    reset();
    forget();
    int n = 0;
    try {
        n = load_image(data, cut);
    } catch (const quitted& q) {
        con_flush();
        check(q.status == 0, "exit status not 0");
        check(cut > 0xFFFF, "load refused an image of at most 65,535 bytes");
        check(out == "\nCOM file size over(64kB).\n", "wrong size-over message");
        return 0;
    }
    check(cut <= 0xFFFF && n == static_cast<int>(cut), "load gave the wrong image size");
    std::copy(filebuf.begin(), filebuf.end(), image.begin());
    check(std::equal(data, data + cut, image.begin()), "load changed the image");
    check(std::all_of(image.begin() + n, image.end(), [](unsigned b) { return b == 0; }), "bytes past the image not 0");

    how h;
    try {
        h = mirror(n);
    } catch (const quitted& q) {
        con_flush();
        check(q.status == 0, "exit status not 0");
        verify_end();
        h = how::ended;
    }
    con_flush();
    check(std::equal(image.begin(), image.end(), filebuf.begin()), "filebuf was written during the run");
    std::string first;  // the scan loop's output
    regs r = reg;
    if (h == how::budget) {
        // The scan loop never ended within its budget: it must not have
        // written anything the translating engine did not. Where the
        // translating engine wrote more, the scan loop goes on from where
        // it stopped, its state put back after the other run.
        const bool full_copy = over;
        const std::size_t keys_then = keyi;
        const std::uint32_t epoch_then = epoch;
        static decltype(seen) seen_then;
        seen_then = seen;
        first.swap(out);
        std::string xouts[3];  // the translating engine's, in each mode
        std::size_t most = 0;
        for (int mode : {mode_default, mode_blocks, mode_hops}) {
            by_translation(data, cut, mode);
            most = std::max(most, out.size());
            xouts[mode] = std::move(out);
        }
        reset();
        load_image(data, cut);
        out = std::move(first);
        if (most > out.size() && !full_copy) {
            reg = r;
            seen = seen_then;
            epoch = epoch_then;
            keyi = keys_then;
            try {
                follow(n, std::min(most, out_budget));
            } catch (const quitted&) {
            }
            con_flush();
        }
        for (const std::string& xout : xouts) {
            const std::size_t k = std::min(out.size(), xout.size());
            check(out.compare(0, k, xout, 0, k) == 0, "the engines wrote different output");
        }
        return 0;
    }

    // The same input through the product's own scan loop.
    first.swap(out);
    reset();
    n = load_image(data, cut);
    try {
        scan(n);
        check(h != how::ended, "scan returned where the copy ended through end()");
    } catch (const quitted& q) {
        check(q.status == 0, "exit status not 0");
        check(h == how::ended, "scan ended through end() where the copy returned");
    }
    con_flush();
    check(out == first, "scan and its copy wrote different output");
    check(reg == r, "scan and its copy left different registers");

    // And through the translating engine in each mode: the same end, bytes
    // and registers.
    for (int mode : {mode_default, mode_blocks, mode_hops}) {
        const ends e = by_translation(data, cut, mode);
        check(e == (h == how::ended ? ends::quitted : ends::returned), "the engines ended the run differently");
        check(out == first, "the engines wrote different output");
        check(reg == r, "the engines left different registers");
    }
    return 0;
}
