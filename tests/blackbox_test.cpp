// Black-box tests: the built binary on small COM images, exact stdout
// bytes, empty stderr and exit status 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected.h"
#include "runner.h"

TEST(CommandLine, VersionBanner) {
    expect_run(run({}), banner);
    expect_run(run({"-v"}), banner);
    expect_run(run({"-v", "whatever", "more"}), banner);
}

TEST(CommandLine, OtherArgumentsAreFileNames) {
    expect_run(run({"-V"}), notfound);
    expect_run(run({"--version"}), notfound);
}

TEST(Load, CannotOpen_FileNotFound) {
    mkdir(in_scratch("adir").c_str(), 0755);
    expect_run(run({""}), notfound);
    expect_run(run({"no-such-file.com"}), notfound);
    expect_run(run({"adir"}), notfound);
    expect_run(run({"adir/"}), notfound);
}

TEST(Load, SizeLimit) {
    bytes big(65535, 0x90);  // NOPs to the end: runs off silently
    expect_run(run_image(big), "");
    big.push_back(0x90);
    expect_run(run_image(big), sizeover);
    expect_run(run_image(bytes(200000, 0xCC)), sizeover);
}

TEST(Load, LargestImage_LastInstructionCutShort) {
    bytes b(65535, 0x90);
    b[65533] = 0xB8;  // MOV AX, imm16 with one operand byte in the image
    b[65534] = 0x34;
    expect_run(run_image(b), report + " OF: 0x10000\n OP: 0x00\n");
}

TEST(Run, Hello) { expect_run(run_image(hello), "Hello" + normal); }

TEST(Run, HelloWithUnsupportedTerminate_ReportsTheText) {
    bytes b = hello;
    b[3] = 0x0B;  // the text moves two bytes on
    b[7] = 0xB4;  // MOV AH, 4Ch; INT 21h: does nothing, the scan runs into "H"
    b[8] = 0x4C;
    b.insert(b.begin() + 9, {0xCD, 0x21});
    expect_run(run_image(b), "Hello" + report + " OF: 0x000b\n OP: 0x48\n");
}

TEST(Run, Endings) {
    struct row {
        const char* name;
        bytes image;
        std::string want;
    };
    const std::vector<row> rows = {
        {"empty image", {}, ""},
        {"three NOPs", {0x90, 0x90, 0x90}, ""},
        {"unsupported first byte", {0x0F}, report + " OF: 0x0000\n OP: 0x0f\n"},
        {"cut-short MOV AX", {0xB8, 0x34}, report + " OF: 0x0003\n OP: 0x00\n"},
        {"breakpoint CC", {0xCC, 0xCD, 0x20}, "tamrel: [breakpoint]@int3\n"},
        {"breakpoint CD 03", {0xB2, 'x', 0xB4, 0x02, 0xCD, 0x21, 0xCD, 0x03}, "xtamrel: [breakpoint]@int3\n"},
        {"INT 20h", {0xCD, 0x20}, normal},
        {"function 00h", {0xB4, 0x00, 0xCD, 0x21, 0xCC}, normal},
        {"text without newline, then INT 20h", {0xB2, 'A', 0xB4, 0x02, 0xCD, 0x21, 0xCD, 0x20}, "A" + normal},
        {"jump exactly to the end", {0xEB, 0x00}, ""},
        {"jump before the buffer", {0xEB, 0x80}, report + " OF: -0x007e\n OP: 0x00\n"},
        {"jump past the image", {0xEB, 0x7F}, report + " OF: 0x0081\n OP: 0x00\n"},
        {"8B 06 sets AX", {0x8B, 0x06, 0x41, 0x02, 0x88, 0xC2, 0xCD, 0x21, 0xCD, 0x20}, "MOV_X_P: 0241\nA" + normal},
        {"A1 trace", {0xA1, 0xCD, 0xAB}, "MOV_AX_P: abcd\n"},
        {"printer", {0xB4, 0x05, 0xCD, 0x21}, "Write fault error writing device PRN\n"},
        {"89 memory form, then its displacement", {0x89, 0x06, 0x34, 0x12}, report + " OF: 0x0002\n OP: 0x34\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        expect_run(run_image(r.image), r.want);
    }
}

TEST(Run, EndlessLoops) {
    expect_run(run_image({0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xEB, 0xFE}), "tamrel: [endless loop]@0007\n");
    // Writes once, then a silent two-instruction loop.
    expect_run(run_image({0xB2, 'A', 0xB4, 0x02, 0xCD, 0x21, 0x91, 0x91, 0xEB, 0xFC}),
               "Atamrel: [endless loop]@0006\n");
}

// ---------------------------------------------------- keys from a pipe
TEST(Keys, FromPipe) {
    struct row {
        const char* name;
        bytes image;
        std::string input, want;
    };
    // read a key (with echo: AH=01, without: AH=08), then print it with 02h.
    const bytes echo_then_print = {0xB8, 0x77, 0x01,        // MOV AX, 0177h
                                   0xCD, 0x21,              // read key with echo -> AL
                                   0x88, 0xC2,              // MOV DL, AL
                                   0xB4, 0x02, 0xCD, 0x21,  // write DL
                                   0xCD, 0x20};
    bytes noecho = echo_then_print;
    noecho[2] = 0x08;
    const bytes prompt = {0xB4, 0x09, 0xBA, 0x0E, 0x01, 0xCD, 0x21,  // write "key? "
                          0xB4, 0x01, 0xCD, 0x21, 0xCD, 0x20,        // read with echo, end
                          0x90, 'k',  'e',  'y',  '?',  ' ',  '$'};
    const std::vector<row> rows = {
        {"01h echoes, then 02h prints", echo_then_print, "q", "qq" + normal},
        {"08h shows nothing", noecho, "q", "q" + normal},
        {"bytes pass unchanged", echo_then_print, "\n", "\n\n" + normal},
        {"0x7F stays 0x7F off a terminal", noecho, "\x7F", "\x7F" + normal},
        {"end of input: AX unchanged", echo_then_print, "", "w" + normal},
        {"prompt before echo", prompt, "y", "key? y" + normal},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        run_opts o;
        o.input = r.input;
        expect_run(run_image(r.image, o), r.want);
    }
}

TEST(Keys, DevNullIsEndOfInput) {
    run_opts o;
    o.stdin_null = true;
    // Read twice; AX stays 0x0800 (AH=08): DL := AL = 0 is printed.
    expect_run(run_image({0xB4, 0x08, 0xCD, 0x21, 0xCD, 0x21, 0x88, 0xC2, 0xB4, 0x02, 0xCD, 0x21}, o),
               std::string(1, '\0'));
}

TEST(Keys, EndOfInputNeverBlocks) {
    // Read keys and print dots for ever; input ends at once. The loop must
    // keep going (it prints) and never block: stop it by closing stdout.
    run_opts o;
    o.input = "ab";
    o.stop_after = 100000;
    const result r = run_image({0xB4, 0x08, 0xCD, 0x21, 0xB2, '.', 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xF4}, o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_GE(r.out.size(), 100000u);
    EXPECT_EQ(r.status, 0);
}

// -------------------------------------------- pipes and signals
static const bytes charloop = {0xB2, 'A', 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xFC};  // 'A' for ever

TEST(Output, ClosedPipe_EndsQuietly) {
    run_opts o;
    o.stop_after = 10;
    const result r = run_image(charloop, o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 10), "AAAAAAAAAA");
}

TEST(Output, LargeOutput_ExactBytes) {
    // 300,000 bytes through the pipe, all of them 'A': nothing lost or doubled
    // across the flushes of the output buffer.
    run_opts o;
    o.stop_after = 300000;
    const result r = run_image(charloop, o);
    EXPECT_EQ(r.out.substr(0, 300000), std::string(300000, 'A'));
}

TEST(Output, FatalSignal_FlushesWhatWasWritten) {
    if (foreign()) GTEST_SKIP() << "POSIX signals; TAMREL_CMD is set (Windows has none of these to send)";
    // Write "partial" (no newline, so it stays buffered for a pipe), then
    // spin for ever on INT 21h function 4Ch, which does nothing.
    const bytes img = {0xB4, 0x09, 0xBA, 0x0D, 0x01, 0xCD, 0x21,  // write "partial" (image offset 0x0D)
                       0xB4, 0x4C, 0xCD, 0x21, 0xEB, 0xFC,        // INT 21h/4Ch for ever
                       'p',  'a',  'r',  't',  'i',  'a',  'l',  '$'};
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        run_opts o;
        o.want = 0;
        o.on_output = [sig](pid_t pid) {
            usleep(300000);  // let it reach the loop
            kill(pid, sig);
        };
        const result r = run_image(img, o);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.out, "partial");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 128 + sig);  // ended by the signal, as the shell expects
    }
}

TEST(Output, FatalSignal_DuringBlockedWrite_NothingLostOrDoubled) {
    if (foreign()) GTEST_SKIP() << "POSIX signals; TAMREL_CMD is set (Windows has none of these to send)";
    // 'A' for ever into a one-page pipe that is not read for a while:
    // tamrel blocks part-way through writing a full buffer. SIGTERM arrives
    // during that write; the rest of that buffer must still come out, once,
    // so the output is whole buffers of 'A' and nothing else. The reader
    // comes back well within the time the end waits for it (80 ms).
    run_opts o;
    o.pipe_size = 4096;
    o.want = 65536 + 4096;
    o.on_output = [](pid_t pid) {
        usleep(500000);
        kill(pid, SIGTERM);
        usleep(10000);
    };
    const result r = run_image(charloop, o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 128 + SIGTERM);
    EXPECT_GE(r.out.size(), 65536u);
    EXPECT_EQ(r.out.size() % 65536, 0u);
    EXPECT_EQ(r.out.find_first_not_of('A'), std::string::npos);
}
