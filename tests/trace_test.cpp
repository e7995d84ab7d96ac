// The instruction trace (TAMREL_TRACE=FILE) of the built binary: exact
// lines, the last line of each way a run ends, standard output unchanged by
// tracing, and trace files that cannot be opened or written.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "examples.h"
#include "expected.h"
#include "runner.h"

namespace fs = std::filesystem;

namespace {

// Runs image with TAMREL_TRACE set to path (relative to the scratch
// directory, where tamrel runs).
result run_traced(const bytes& image, const std::string& path, run_opts o = {}) {
    setenv("TAMREL_TRACE", path.c_str(), 1);
    const result r = run_image(image, o);
    unsetenv("TAMREL_TRACE");
    return r;
}

// The trace file that a run of image writes, read back and removed.
std::string trace_of(const bytes& image, run_opts o = {}) {
    const std::string t = in_scratch("t.trace");
    const result r = run_traced(image, "t.trace", o);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    std::string s = slurp(t);
    unlink(t.c_str());
    return s;
}

std::string last_line(const std::string& s) {
    if (s.empty() || s.back() != '\n') return "(no whole last line)";
    const std::size_t b = s.rfind('\n', s.size() - 2);
    return s.substr(b == std::string::npos ? 0 : b + 1);
}

const std::string zeros = "AX=0000 BX=0000 CX=0000 DX=0000 SP=0000 BP=0000 SI=0000 DI=0000";

TEST(Trace, Hello_EachInstructionWithRegistersAndWhatItDid) {
    EXPECT_EQ(trace_of(hello),
              "0000 0100  b4 09         mov ah,0x9                  "
              "AX=0900 BX=0000 CX=0000 DX=0000 SP=0000 BP=0000 SI=0000 DI=0000\n"
              "0002 0102  ba 09 01      mov dx,0x109                "
              "AX=0900 BX=0000 CX=0000 DX=0109 SP=0000 BP=0000 SI=0000 DI=0000\n"
              "0005 0105  cd 21         int 0x21                    "
              "AX=0900 BX=0000 CX=0000 DX=0109 SP=0000 BP=0000 SI=0000 DI=0000  ; 09h write string: 5 bytes \"Hello\"\n"
              "0007 0107  cd 20         int 0x20                    "
              "AX=0900 BX=0000 CX=0000 DX=0109 SP=0000 BP=0000 SI=0000 DI=0000  ; end: INT 20h, program terminated "
              "normally\n");
}

// A memory form of 89 takes 2 bytes in tamrel; the displacement an 8086
// would take too is shown in parentheses, and the scan runs it next.
TEST(Trace, MemoryForm_DisplacementInParenthesesThenScanned) {
    EXPECT_EQ(trace_of({0x89, 0x40, 0x12}), "0000 0100  89 40 (12)    mov [bx+si+0x12],ax         " + zeros +
                                                "  ; memory form: nothing done, and the displacement is scanned next\n"
                                                "0002 0102  12            db 0x12                     " +
                                                zeros + "  ; end: unsupported opcode\n");
}

TEST(Trace, DosCalls_NameTheFunctionAndWhatItDid) {
    const bytes image = {
        0xB4, 0x01,        // MOV AH, 01h     read key with echo
        0xCD, 0x21,        // INT 21h         'k'
        0xB4, 0x08,        // MOV AH, 08h     read key
        0xCD, 0x21,        // INT 21h         0Dh
        0xB4, 0x08,        // MOV AH, 08h
        0xCD, 0x21,        // INT 21h         end of input
        0xB2, 0x22,        // MOV DL, 22h     '"'
        0xB4, 0x02,        // MOV AH, 02h     write character
        0xCD, 0x21,        // INT 21h
        0xB4, 0x05,        // MOV AH, 05h     printer
        0xCD, 0x21,        // INT 21h
        0xB4, 0x4C,        // MOV AH, 4Ch     not offered
        0xCD, 0x21,        // INT 21h
        0xB4, 0x09,        // MOV AH, 09h     write string
        0xBA, 0x26, 0x01,  // MOV DX, 0126h
        0xCD, 0x21,        // INT 21h
        0xA1, 0x34, 0x12,  // MOV AX, [1234h]
        0xCD, 0x20,        // INT 20h
        'a',  '\n', 0x01, '\\', '$',
    };
    run_opts o;
    o.input = "k\r";
    const std::string t = trace_of(image, o);
    std::vector<std::string> notes;
    for (std::size_t b = 0, e; (e = t.find('\n', b)) != std::string::npos; b = e + 1) {
        const std::string l = t.substr(b, e - b);
        const std::size_t n = l.find("  ; ");
        if (n != std::string::npos) notes.push_back(l.substr(n + 4));
    }
    const std::vector<std::string> want = {
        "01h read key with echo: key 6bh 'k'",
        "08h read key without echo: key 0dh",
        "08h read key without echo: end of input, AX unchanged",
        "02h write character: 1 byte \"\\\"\"",
        "05h printer output: the write-fault line",
        "4ch: no such function, nothing done",
        "09h write string: 4 bytes \"a\\n\\x01\\\\\"",
        "prints MOV_AX_P: 1234",
        "end: INT 20h, program terminated normally",
    };
    EXPECT_EQ(notes, want);
}

// Every way a run ends is the trace's last line, named.
TEST(Trace, EachEnd_IsTheLastLineNamed) {
    struct row {
        const char* name;
        bytes image;
        std::string last;
    };
    const std::vector<row> rows = {
        {"INT 20h",
         {0xCD, 0x20},
         "0000 0100  cd 20         int 0x20                    " + zeros +
             "  ; end: INT 20h, program terminated normally\n"},
        {"21h/00h",
         {0xCD, 0x21},
         "0000 0100  cd 21         int 0x21                    " + zeros +
             "  ; end: 00h terminate, program terminated normally\n"},
        {"CC", {0xCC}, "0000 0100  cc            int3                        " + zeros + "  ; end: breakpoint\n"},
        {"CD 03",
         {0x90, 0xCD, 0x03},
         "0001 0101  cd 03         int 0x3                     " + zeros + "  ; end: breakpoint\n"},
        {"unsupported",
         {0x90, 0x0F},
         "0001 0101  0f            db 0xf                      " + zeros + "  ; end: unsupported opcode\n"},
        {"jump out of the buffer",
         {0xEB, 0x80},
         "-007e 0082  00            db 0x0                      " + zeros + "  ; end: unsupported opcode\n"},
        {"end of image",
         {0x90, 0x90},
         "0002 0102                                            " + zeros +
             "  ; end: the scan reached the image size\n"},
        {"jump to itself",
         {0x90, 0xEB, 0xFE},
         "0001 0101  eb fe         jmp short 0x101             " + zeros + "  ; end: endless loop, a jump to itself\n"},
        {"loop guard",
         {0x90, 0xEB, 0xFD},
         "0000 0100  90            nop                         " + zeros +
             "  ; end: endless loop, stopped before this instruction\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        run_opts o;
        o.stdin_null = true;
        EXPECT_EQ(last_line(trace_of(r.image, o)), r.last);
    }
}

// Standard output, standard error and the status are the same with and
// without the trace (which always runs the reference engine).
void expect_same(const bytes& image, const run_opts& o) {
    const result plain = run_image(image, o);
    const result traced = run_traced(image, "same.trace", o);
    EXPECT_FALSE(plain.timed_out);
    EXPECT_FALSE(traced.timed_out);
    if (o.stop_after) {  // a run that never ends: the bytes before the reader left
        ASSERT_GE(plain.out.size(), o.stop_after);
        ASSERT_GE(traced.out.size(), o.stop_after);
        EXPECT_EQ(traced.out.substr(0, o.stop_after), plain.out.substr(0, o.stop_after));
    } else {
        EXPECT_EQ(traced.out, plain.out);
    }
    EXPECT_EQ(traced.err, plain.err);
    EXPECT_EQ(traced.status, plain.status);
    const std::string t = slurp(in_scratch("same.trace"));
    if (!o.stop_after) {
        EXPECT_NE(last_line(t).find("  ; end: "), std::string::npos) << last_line(t);
    }
    unlink(in_scratch("same.trace").c_str());
}

TEST(Trace, EveryExample_SameStandardOutput) {
    int n = 0;
    for (const fs::path& com : example_coms()) {
        SCOPED_TRACE(com.filename().string());
        run_opts o;
        if (const auto keys = example_keys(com))
            o.input = *keys;
        else
            o.stdin_null = true;
        if (endless(com)) o.stop_after = 1000;
        const std::string image = slurp(com);
        expect_same(bytes(image.begin(), image.end()), o);
        ++n;
    }
    EXPECT_GE(n, 6);
}

TEST(Trace, Programs_SameStandardOutput) {
    struct row {
        const char* name;
        bytes image;
        std::string input;
    };
    bytes big(0xFFFF, 0x90);  // NOPs to the largest image: the scan runs off its end
    bytes disp = {0x89, 0x80, 0xB4, 0x02, 0xB2, 0x41, 0xCD, 0x21, 0xCD, 0x20};  // disp bytes run as code
    const std::vector<row> rows = {
        {"hello", hello, ""},
        {"keys with echo", {0xB4, 0x01, 0xCD, 0x21, 0xB4, 0x01, 0xCD, 0x21, 0xCD, 0x20}, "x"},
        {"trace lines", {0xA1, 0x34, 0x12, 0x8B, 0x06, 0x78, 0x56, 0x8B, 0xC1, 0, 0}, ""},
        {"register moves", {0xB8, 0x34, 0x12, 0x89, 0xC3, 0x88, 0xE7, 0x87, 0xD9, 0x93, 0xCD, 0x03}, ""},
        {"displacement scanned", disp, ""},
        {"cut short", {0xB8, 0x34}, ""},
        {"jump out", {0xEB, 0x80}, ""},
        {"loop guard", {0x90, 0xEB, 0xFD}, ""},
        {"string without a dollar", {0xB4, 0x09, 0xBA, 0x00, 0xFF, 0xCD, 0x21, 0xCD, 0x20}, ""},
        {"largest image", big, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        run_opts o;
        o.input = r.input;
        expect_same(r.image, o);
    }
}

namespace {

// The lines of a trace, each with its newline.
std::vector<std::string> lines_of(const std::string& t) {
    std::vector<std::string> v;
    for (std::size_t at = 0; at < t.size();) {
        const std::size_t e = t.find('\n', at);
        const std::size_t end = e == std::string::npos ? t.size() : e + 1;
        v.push_back(t.substr(at, end - at));
        at = end;
    }
    return v;
}

}  // namespace

// With the trace and the output on one file (TAMREL_TRACE=/dev/stdout), the
// output comes where the console wrote it to the system: at a key read that
// finds no key read ahead, when its 64 KiB buffer is full, and at the end;
// each time after every line of the instructions before, the one writing it
// not yet. A row's cuts are (lines, output bytes): the first lines of the
// trace, then the next bytes of the output; the rest of both follow.
TEST(Trace, SharedWithOutput_OutputWhereTheConsoleWroteIt) {
    if (foreign()) GTEST_SKIP() << "needs /dev/stdout of a POSIX build";
    struct row {
        const char* name;
        bytes image;
        std::string keys;
        std::vector<std::pair<std::size_t, std::size_t>> cuts;
    };
    const bytes mixed = {
        0xB4, 0x02, 0xB2, 0x41, 0xCD, 0x21,  // 02h 'A'
        0xB4, 0x08, 0xCD, 0x21,              // 08h: reads the keys ahead, after the output
        0x88, 0xC2, 0xB4, 0x02, 0xCD, 0x21,  // 02h the key
        0xA1, 0x34, 0x12,                    // MOV_AX_P: 1234
        0xB4, 0x08, 0xCD, 0x21,              // 08h: no key left, the input's end read
        0x8B, 0x06, 0x78, 0x56,              // MOV_X_P: 5678
        0xB4, 0x01, 0xCD, 0x21,              // 01h at the end: nothing read, nothing written
        0xCD, 0x20,
    };
    // Writes the string at 0300h (the image's offset 0200h: 40,000 bytes)
    // twice, the second filling the buffer, which goes out in the call;
    // then the printer's line.
    bytes twice = {0xB4, 0x09, 0xBA, 0x00, 0x03, 0xCD, 0x21, 0xCD, 0x21, 0xB4, 0x05, 0xCD, 0x21, 0xCD, 0x20};
    twice.resize(0x200, 0x90);
    twice.insert(twice.end(), 40000, 'w');
    twice.push_back('$');
    // An end after output: each row writes 'B' first, then ends its way.
    const auto then = [](bytes end) {
        bytes b = {0xB4, 0x02, 0xB2, 0x42, 0xCD, 0x21};
        b.insert(b.end(), end.begin(), end.end());
        return b;
    };
    const std::vector<row> rows = {
        {"output, keys, lines", mixed, "x", {{4, 1}, {6, 16}}},
        {"a full buffer", twice, "", {{3, 65536}}},
        {"00h", then({0xB4, 0x00, 0xCD, 0x21}), "", {}},
        {"breakpoint", then({0xCC}), "", {}},
        {"jump to itself", then({0xEB, 0xFE}), "", {}},
        {"loop guard", then({0x90, 0xEB, 0xFD}), "", {}},
        {"unsupported opcode", then({0x0F}), "", {}},
        {"the image's end", then({0x90}), "", {}},
        {"a trace of many buffers",
         {0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0x88, 0xC4, 0xCD, 0x21, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xEF},
         std::string(3000, 'k') + '\0',
         {}},
        {"key with echo, then the end",
         then({0xB4, 0x01, 0xCD, 0x21, 0xB4, 0x01, 0xCD, 0x21, 0xCD, 0x20}),
         "k",
         {{4, 1}, {2, 1}}},
    };
    const std::string keys = in_scratch("shared.keys");
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        write_file(keys, r.keys);
        run_opts o;
        o.input_file = keys;
        const result apart = run_traced(r.image, "apart.trace", o);
        const std::vector<std::string> t = lines_of(slurp(in_scratch("apart.trace")));
        unlink(in_scratch("apart.trace").c_str());
        std::string want;
        std::size_t line = 0, at = 0;
        for (const auto& [n, k] : r.cuts) {
            for (std::size_t i = 0; i < n && line < t.size(); ++i) want += t[line++];
            want += apart.out.substr(at, k);
            at += k;
        }
        while (line < t.size()) want += t[line++];
        want += apart.out.substr(std::min(at, apart.out.size()));
        const result shared = run_traced(r.image, "/dev/stdout", o);
        EXPECT_EQ(shared.out, want);
        EXPECT_EQ(shared.status, apart.status);
        EXPECT_GE(t.size(), 3u);
    }
    unlink(keys.c_str());
}

TEST(Trace, Unopenable_OneStderrLine_Status1_NothingRun) {
    struct row {
        const char* path;
        int err;
    };
    mkdir(in_scratch("adir").c_str(), 0755);
    for (const row& r : {row{"no/such/dir/t.trace", ENOENT}, row{"adir", EISDIR}}) {
        SCOPED_TRACE(r.path);
        const result res = run_traced(hello, r.path);
        EXPECT_EQ(res.out, "");
        const std::string line = std::string("tamrel: cannot open trace file ") + r.path + ": ";
        std::string want = line + std::strerror(r.err) + "\n";
        // The Windows runtime calls a directory a file it may not open.
        if (foreign() && r.err == EISDIR && res.err == line + std::strerror(EACCES) + "\n") want = res.err;
        EXPECT_EQ(res.err, want);
        EXPECT_EQ(res.status, 1);
    }
}

TEST(Trace, EmptyOrVersion_NoTraceOpened) {
    expect_run(run_traced(hello, ""), "Hello" + normal);
    EXPECT_FALSE(fs::exists(in_scratch("never.trace")));
    setenv("TAMREL_TRACE", "no/such/dir/t.trace", 1);
    const result r = run({"-v"});
    unsetenv("TAMREL_TRACE");
    expect_run(r, banner);
}

// A full disk: one line on standard error, and the run goes on to its end
// with its usual output, whether the trace fails at the end or midway.
TEST(Trace, DevFull_OneStderrLine_RunCompletes) {
    bytes longer(40000, 0x90);  // far more trace than one buffer, then hello
    const unsigned text = 0x100 + 40000 + 9;
    for (int b :
         std::initializer_list<int>{0xB4, 0x09, 0xBA, static_cast<int>(text & 0xFF), static_cast<int>(text >> 8), 0xCD,
                                    0x21, 0xCD, 0x20, 'H', 'e', 'l', 'l', 'o', '$'})
        longer.push_back(static_cast<std::uint8_t>(b));
    for (const bytes& image : {hello, longer}) {
        const result r = run_traced(image, "/dev/full");
        EXPECT_EQ(r.out, "Hello" + normal);
        EXPECT_EQ(r.err, std::string("tamrel: cannot write trace file /dev/full: ") + std::strerror(ENOSPC) + "\n");
        EXPECT_EQ(r.status, 0);
    }
}

// The trace's reader goes away (as TAMREL_TRACE=/dev/stderr into head
// does): one line on standard error, and the run goes on to its end.
TEST(Trace, ClosedPipe_OneStderrLine_RunCompletes) {
    if (foreign()) GTEST_SKIP() << "needs /dev/fd of a POSIX build";
    bytes image(30000, 0x90);  // about 4 MB of trace: more than the pipe holds
    image.push_back(0xCD);     // INT 20h
    image.push_back(0x20);
    const std::string name = write_image("pipe.com", image);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const std::string out = in_scratch("pipe.out"), err = in_scratch("pipe.err");
    std::vector<std::string> cmd = tamrel_cmd({name});
    const std::string& dir = scratch();
    const pid_t pid = fork();
    if (pid == 0) {
        const int w = fcntl(p[1], F_DUPFD, 10);  // out of the way of 0..3
        close(p[0]);
        close(p[1]);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int n = open("/dev/null", O_RDONLY);
        dup2(n, 0);
        dup2(o, 1);
        dup2(e, 2);
        dup2(w, 3);
        setenv("TAMREL_TRACE", "/dev/fd/3", 1);
        exec_tamrel(cmd, dir);
    }
    close(p[1]);
    char c;
    EXPECT_EQ(read(p[0], &c, 1), 1);  // the trace has begun; now its reader goes
    close(p[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(slurp(out), normal);
    EXPECT_EQ(slurp(err), std::string("tamrel: cannot write trace file /dev/fd/3: ") + std::strerror(EPIPE) + "\n");
}

// A run that never ends writes a trace that never ends; when its standard
// output goes away, every line before the INT 21h that met it is in the file.
TEST(Trace, EndlessRun_TraceKeepsUp) {
    const bytes image = {
        0xB4, 0x02,  // MOV AH, 02h
        0xB2, 0x41,  // MOV DL, 'A'
        0xCD, 0x21,  // INT 21h      write character
        0xEB, 0xFA,  // JMP 0100h
    };
    run_opts o;
    o.stop_after = 1;
    o.stdin_null = true;
    const result r = run_traced(image, "endless.trace", o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    const std::string t = slurp(in_scratch("endless.trace"));
    unlink(in_scratch("endless.trace").c_str());
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), '\n');
    std::size_t calls = 0;
    for (std::size_t at = 0; (at = t.find("; 02h write character: 1 byte \"A\"\n", at)) != std::string::npos; ++at)
        ++calls;
    EXPECT_GE(calls, 1u);
    // The run ended inside an INT 21h, whose line never came; every line
    // before it did.
    EXPECT_NE(last_line(t).find("  mov dl,0x41  "), std::string::npos) << last_line(t);
}

}  // namespace

namespace {

// A trace at its bound (TAMREL_TRACE_MAX): the lines that fit, then one
// line that says so, and the run goes on untraced with its usual output.
const std::string stop_line(unsigned long bound) {
    return "tamrel: the trace stops here, at its bound of " + std::to_string(bound) +
           " bytes (TAMREL_TRACE_MAX); the run goes on untraced\n";
}

TEST(Trace, Bound_StopsWithOneLine_RunGoesOnUntraced) {
    bytes longer(40000, 0x90);  // 40,000 lines of nop before hello
    const unsigned text = 0x100 + 40000 + 9;
    const bytes tail = {0xB4, 0x09, 0xBA, text & 0xFF, text >> 8, 0xCD, 0x21, 0xCD, 0x20, 'H', 'i', '$'};
    longer.insert(longer.end(), tail.begin(), tail.end());
    const std::size_t line = 0x5c + 1;  // a nop's line, newline included
    for (const unsigned long bound : {1ul, 1000ul, 100000ul, 1ul << 20}) {
        SCOPED_TRACE(bound);
        setenv("TAMREL_TRACE_MAX", std::to_string(bound).c_str(), 1);
        const std::string t = trace_of(longer);
        unsetenv("TAMREL_TRACE_MAX");
        ASSERT_GE(t.size(), stop_line(bound).size());
        EXPECT_EQ(t.substr(t.size() - stop_line(bound).size()), stop_line(bound));
        const std::size_t kept = t.size() - stop_line(bound).size();
        EXPECT_LE(kept, bound);
        EXPECT_GT(kept + line, bound);  // every line that fits is there
        setenv("TAMREL_TRACE_MAX", std::to_string(bound).c_str(), 1);
        expect_run(run_traced(longer, "b.trace"), "Hi" + normal);
        unsetenv("TAMREL_TRACE_MAX");
    }
    // 0 is no bound; so is a bound the trace does not reach.
    for (const char* bound : {"0", "1073741824"}) {
        setenv("TAMREL_TRACE_MAX", bound, 1);
        const std::string t = trace_of(longer);
        unsetenv("TAMREL_TRACE_MAX");
        EXPECT_NE(last_line(t).find("; end: INT 20h"), std::string::npos) << bound;
        EXPECT_GT(t.size(), 40000 * line) << bound;
    }
}

// A flood: the trace stops at its bound and the output goes on as
// without a trace.
TEST(Trace, Bound_FloodGoesOnAsWithoutTrace) {
    const bytes flood = {0xB4, 0x02, 0xB2, 'A', 0xCD, 0x21, 0xEB, 0xFC};
    run_opts o;
    o.stop_after = 1 << 20;
    setenv("TAMREL_TRACE_MAX", "4096", 1);
    const result traced = run_traced(flood, "f.trace", o);
    unsetenv("TAMREL_TRACE_MAX");
    const result plain = run_image(flood, o);
    ASSERT_GE(traced.out.size(), o.stop_after);
    EXPECT_EQ(traced.out.substr(0, o.stop_after), plain.out.substr(0, o.stop_after));
    EXPECT_EQ(traced.err, "");
    const std::string t = slurp(in_scratch("f.trace"));
    EXPECT_LE(t.size(), 4096 + stop_line(4096).size());
    EXPECT_EQ(last_line(t), stop_line(4096));
    unlink(in_scratch("f.trace").c_str());
}

TEST(Trace, Bound_NotANumber_OneStderrLine_Status1_NothingRun) {
    for (const char* bad : {"x", "-1", "12k", " 5", "99999999999999999999999"}) {
        setenv("TAMREL_TRACE_MAX", bad, 1);
        const result r = run_traced(hello, "n.trace");
        unsetenv("TAMREL_TRACE_MAX");
        EXPECT_EQ(r.out, "") << bad;
        EXPECT_EQ(r.err,
                  std::string("tamrel: TAMREL_TRACE_MAX must be a number of bytes (0 for no bound): ") + bad + "\n");
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_FALSE(fs::exists(in_scratch("n.trace"))) << bad;
    }
}

}  // namespace
