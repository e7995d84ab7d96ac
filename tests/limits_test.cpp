// The translating engine at its limits, against the scan loop through the
// binary: key hops that do not pay, long ways and periods longer than
// their capture, and runs under small address spaces.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "engines.h"
#include "expected.h"
#include "runner.h"
#include "writers.h"

namespace {

// filter.com's loop body: AX := 0800h, read (AL := key, 00h at the end of
// input), DL := AL, the key as a function (00h ends), write DL.
const bytes filter_site = {0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88, 0xC2, 0x88, 0xC4, 0xCD, 0x21, 0xB4, 0x02, 0xCD, 0x21};

bytes sites(std::size_t n, const bytes& tail = {}) { return ring({}, std::vector<bytes>(n, filter_site), tail); }

// Every mode under each limit of the address space (KiB) gives ref's bytes
// and ends well.
void same_under(const bytes& program, run_opts o, const result& ref, std::initializer_list<std::size_t> limits,
                const std::string& what) {
    for (const std::size_t vm : limits) {
        for (const char* mode : modes) {
            SCOPED_TRACE(what + std::to_string(vm) + " KiB, " + (*mode ? mode : "default"));
            o.vm_kib = vm;
            const result got = under(mode, program, o);
            EXPECT_FALSE(got.timed_out);
            EXPECT_TRUE(got.out == ref.out);
            EXPECT_EQ(got.status, 0);
        }
    }
}

// 16 keys a line as two hex digits and a space: DH := key, DL := F0h, and
// function 09h writes the digits kept at offset F0h of the key's page.
bytes hexdump() {
    const bytes site = {0xB4, 0x08, 0xCD, 0x21, 0x88, 0xC6, 0xB2, 0xF0, 0xB4, 0x09, 0xCD, 0x21};
    bytes b = ring({}, std::vector<bytes>(16, site), {0xB4, 0x02, 0xB2, 0x0A, 0xCD, 0x21});
    EXPECT_LE(b.size(), 0xF0u);
    b.resize(0xFEF4, 0);
    for (int k = 1; k < 256; ++k) {
        char t[8];
        std::snprintf(t, sizeof t, "%02x $", k);
        std::copy(t, t + 4, b.begin() + (k - 1) * 256 + 0xF0);
    }
    return b;
}

// Laps of strings strings of len bytes and one 02h, with a 5-cycle of AL
// CL CH BL BH and a 4-cycle of SP BP SI DI: the state comes back after 20
// laps. 16 strings of 54 KiB (17.7 MB) write 52 KiB a block, which run on
// as blocks; 300 of 3 KiB (18.4 MB) and 430 (26.4 MB) are written again
// from the image; 300 of 200 bytes (1.2 MB) are captured.
bytes long_period(std::size_t strings, int len) {
    const bytes pre = {0xB8, 0x01, 0x00, 0x89, 0xC4, 0xB8, 0x02, 0x00, 0x89, 0xC5, 0xB8, 0x03, 0x00, 0x89, 0xC6,
                       0xB8, 0x04, 0x00, 0x89, 0xC7, 0xB0, 'a',  0xB1, 'b',  0xB5, 'c',  0xB3, 'd',  0xB7, 'e'};
    const bytes write = {0xB4, 0x09, 0xBA, 0x00, 0x11, 0xCD, 0x21};  // the string at 1100h
    const bytes perm = {0x88, 0xC4, 0x88, 0xC8, 0x88, 0xE9, 0x88, 0xDD, 0x88, 0xFB, 0x88, 0xE7,
                        0x87, 0xEC, 0x87, 0xF4, 0x87, 0xFC, 0x88, 0xC2, 0xB4, 0x02, 0xCD, 0x21};
    std::vector<bytes> units(strings, write);
    units.push_back(perm);
    bytes b = ring({}, units, {}, pre);
    EXPECT_LE(b.size(), 0x1000u);
    b.resize(0x1000, 0x90);
    for (int i = 0; i < len; ++i) b.push_back(static_cast<std::uint8_t>('A' + i * 7 % 26));  // no "$"
    b.push_back('$');
    return b;
}

std::string text(std::size_t n, unsigned seed) {
    std::string s = keys(n, seed);
    for (std::size_t i = 0; i < s.size(); i += 1 + s[i] % 13) s[i] = i % 5 ? ' ' : '\n';
    return s;
}

std::string binary(std::size_t n, unsigned seed) {
    return writers::drawn(n, seed, [](std::uint32_t r) { return static_cast<char>(r); });
}

}  // namespace

// Programs at the limits of the key hops, over inputs long enough for the
// engine to learn their ways, find that they do not pay and run them as
// the scan loop does, and measure both again: many read sites, lines
// folded by unrolling, a hex dump, the key before, a Tab first, long
// ways, long outputs, trace lines on the way, keys that leave a filter's
// map and come back, and a period longer than its capture.
TEST(Engines, HopLimitsAgree) {
    // The harness writes all the input before it reads the output: at most
    // a pipe's 64 KiB.
    const std::string t = text(60000, 11);
    std::string odd = text(60000, 12);  // with keys that are functions: 01h, 02h, 05h, 08h, Tab
    for (std::size_t i = 500; i < odd.size(); i += 997) odd[i] = "\x01\x02\x05\x08\x09"[i % 5];
    std::string letters = keys(60000, 13);
    const bytes fold = sites(80, {0xB4, 0x02, 0xB2, 0x0A, 0xCD, 0x21});
    const bytes prev = ring({}, {cat({filter_site, {0x88, 0xDA, 0xCD, 0x21, 0x88, 0xC3}})}, {});
    const bytes silent = ring({0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88, 0xC4, 0xCD, 0x21},
                              std::vector<bytes>(64, {0xB4, 0x4C, 0xCD, 0x21}), {});
    auto wordy = [](int n) {
        bytes b = {0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88, 0xC4, 0xCD, 0x21, 0xB4, 0x09, 0xBA, 0x40, 0x01, 0xCD, 0x21};
        emit(b, {0xEB, static_cast<int>(-(b.size() + 2)) & 0xFF});
        b.resize(0x40, 0x90);
        b.insert(b.end(), static_cast<std::size_t>(n), 'w');
        b.push_back('$');
        return b;
    };
    bytes traced(filter_site.begin(), filter_site.begin() + 11);
    emit(traced, {0x8B, 0x07, 0x34, 0x12, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xEB});
    // a key echo with 01h: the read shows the key
    const bytes echo01 = {0xB8, 0x00, 0x01, 0xCD, 0x21, 0x88, 0xC4, 0xCD, 0x21, 0xEB, 0xF5};
    // 01h keys that write nothing but keep the key before in BL, until a
    // 02h key writes it (DL := BL): ways that depend on two keys, which a
    // filter's byte map must not take.
    const bytes echo_before = {0xB4, 0x01, 0xCD, 0x21, 0x88, 0xDA, 0x88, 0xC3, 0x88, 0xC4, 0xCD, 0x21, 0xEB, 0xF2};
    std::string twos = text(60000, 17);
    for (std::size_t i = 300; i < twos.size(); i += 401) twos[i] = '\x02';
    twos += std::string(1, '\0');  // 00h ends it
    // Strings at every offset of a full image, each at most two bytes.
    auto dollars = [](bytes b) {
        for (std::size_t i = b.size(); i < 0xFFFF; ++i) b.push_back("ab$"[i % 3]);
        return b;
    };
    // A key read (AX := 0800h first), the key moved by 88 modrm, then run
    // as a function, so that the end of input (AL 00h) ends the run.
    auto read_into = [](int modrm) {
        bytes b = {0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88};
        return emit(b, {modrm, 0x88, 0xC4, 0xCD, 0x21});
    };
    auto loop = [](bytes b) { return emit(b, {0xEB, static_cast<int>(-(b.size() + 2)) & 0xFF}); };
    // Two keys, then 09h at DX = (second, first): a way per pair of keys.
    const bytes two_keys = dollars(loop(cat({read_into(0xC2), read_into(0xC6), {0xB4, 0x09, 0xCD, 0x21}})));
    // The key run as a function (AH := key), then the key before it written.
    const bytes key_function = loop(cat({read_into(0xC3), {0x88, 0xFA, 0xB4, 0x02, 0xCD, 0x21, 0x88, 0xDF}}));
    // A shift register: 09h at DX made of the two keys before this one.
    const bytes shift =
        dollars(loop(cat({read_into(0xC1), {0x88, 0xF2, 0x88, 0xCE, 0x88, 0xC1, 0xB4, 0x09, 0xCD, 0x21}})));
    std::string quiet = binary(60000, 16);  // keys 0Ah..FFh: no function that acts
    for (char& c : quiet)
        if (static_cast<unsigned char>(c) < 0x0A) c = static_cast<char>(c + 0x0A);
    // 4,200 writes between two key reads: more blocks than a way keeps.
    const bytes writes4200 = ring(cat({read_into(0xC2), {0xB4, 0x02}}), std::vector<bytes>(4200, {0xCD, 0x21}), {});
    std::string ones = binary(60000, 15);  // keys 01h..FFh
    for (char& c : ones)
        if (c == 0) c = 1;
    struct limit_row {
        const char* name;
        bytes image;
        std::string input;
        std::size_t stop = 4 << 20;
    };
    const std::vector<limit_row> rows = {
        {"Filter", sites(1), t},
        {"FilterOddKeys", sites(1), odd},
        {"Sites64", sites(64), t},
        {"Sites256", sites(256), t},
        {"Sites4000", sites(4000), t},
        {"Fold80", fold, letters},
        {"HexDump", hexdump(), binary(60000, 14)},
        {"PreviousKey", prev, t},
        {"TabFirst", sites(1), "\t" + t},
        {"SixtySixBlocks", silent, t},
        {"Bytes82", wordy(82), t.substr(0, 30000)},
        {"Bytes83", wordy(83), t.substr(0, 30000)},
        {"Bytes5000", wordy(5000), t.substr(0, 2000)},
        {"TraceLine", traced, t},
        {"EchoWith01", echo01, odd},
        {"TwoKeysString", two_keys, quiet},
        {"KeyAsFunction", key_function, ones},
        {"ShiftRegister", shift, quiet},
        {"Writes4200", writes4200, t.substr(0, 900)},
        {"EchoFilter01", echo01, t},  // 01h as a filter: each key shown by its read
        {"EchoKeepsTheKeyBefore", echo_before, twos},
        // found after about three periods; the fourth runs as blocks, is
        // written from the capture, or from its first 24 MiB and the blocks
        // after
        {"PeriodOfLongStrings", long_period(16, 54 * 1024), "", 90 << 20},
        {"PeriodPast16MiB", long_period(300, 3 * 1024), "", 90 << 20},
        {"PeriodPastCapture", long_period(430, 3 * 1024), "", 120 << 20},
        // a period of a megabyte or more in strings of a kilobyte is
        // written again from the image; one in strings of 200 bytes is
        // captured after a lap that found its strings too short
        {"PeriodOfMediumStrings", long_period(88, 1290), "", 16 << 20},
        {"PeriodOfShortStrings", long_period(300, 200), "", 16 << 20},
    };
    for (const limit_row& r : rows) {
        SCOPED_TRACE(r.name);
        run_opts o;
        o.input = r.input;
        o.stop_after = r.stop;
        o.timeout = 60;
        const result got = agree(r.image, o);
        EXPECT_EQ(got.status, 0);
    }
}

// Under a limit of its address space the translating engine finds no
// memory for its tables: it runs on without them, no slower than the scan
// loop (an allocation that failed is not tried again at every key), with
// the same bytes, and the run ends. The sanitizers' runtimes need far more
// address space than any of these limits.
TEST(Engines, MemoryLimit_SameBytesAndEnds) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limits";
#endif
    if (foreign()) GTEST_SKIP() << "an address-space limit of a few MB leaves wine no room to start; TAMREL_CMD is set";
    const std::string path = in_scratch("limit-keys.txt");
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        const std::string t = text(1 << 20, 19);
        for (int i = 0; i < 8; ++i) f << t;
    }
    const bytes filter = sites(1);
    run_opts o;
    o.input_file = path;
    const result ref = under("scan", filter, o);
    ASSERT_EQ(ref.out.size(), (std::size_t{8} << 20) + normal.size());
    o.timeout = 10;  // the scan loop takes well under a second
    same_under(filter, o, ref, {2250, 3000, 4000, 5000, 8000}, "");
    unlink(path.c_str());
}

// Filters with many read sites whose hops fill the table under a limit
// of the address space: the hops' memory runs out while hops run, at
// 2,048 hops under 3,000 KB (64 and 128 sites), 4,096 under 4,000 KB (128
// sites) and 8,192 under 5,000 KB (256 sites; all fit under 8,000 KB),
// and new hops then take the places of old ones; a filter that
// writes the key before too, whose hops keep guesses of their own, runs
// out of memory for those. Every mode gives the scan loop's bytes and
// ends as it does.
TEST(Engines, MemoryLimit_ManySites_SameBytes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limits";
#endif
    if (foreign()) GTEST_SKIP() << "an address-space limit of a few MB leaves wine no room to start; TAMREL_CMD is set";
    const std::string path = in_scratch("limit-sites-keys.txt");
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        for (unsigned seed = 31; seed < 34; ++seed) f << text(1 << 20, seed);
    }
    // and the key before written too: ways that depend on two keys, each
    // hop with guesses of its own
    const bytes prev = ring({}, {cat({filter_site, {0x88, 0xDA, 0xCD, 0x21, 0x88, 0xC3}})}, {});
    for (const unsigned n : {64u, 128u, 256u, 0u}) {
        const bytes filter = n ? sites(n) : prev;
        run_opts o;
        o.input_file = path;
        const result ref = under("scan", filter, o);
        ASSERT_EQ(ref.out.size(), ((n ? std::size_t{3} : std::size_t{6}) << 20) + normal.size());
        o.timeout = 20;
        same_under(filter, o, ref, {3000, 4000, 5000, 8000}, n ? std::to_string(n) + " sites, " : "the key before, ");
    }
    unlink(path.c_str());
}

// Just above the smallest address space tamrel starts in (about 1,620 KB
// for the static Linux binary, 1,760 KB with libc++, against 2,188 KB
// once), and at 2,250 KB, where a period's copies once found no memory
// and ran its blocks again and again: hello.com runs, and programs that
// repeat give the scan loop's bytes on every engine and end when their
// reader goes away (a lap of 8,000 short events among them, whose period
// the search finds on the plain path).
TEST(Engines, MemoryFloor_StartsAndSameBytes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limits";
#endif
    if (foreign()) GTEST_SKIP() << "an address-space limit of a few MB leaves wine no room to start; TAMREL_CMD is set";
    const bytes hello = {0xB4, 0x09, 0xBA, 0x09, 0x01, 0xCD, 0x21, 0xCD, 0x20, 'H', 'e', 'l', 'l', 'o', '$'};
    const bytes cycle = {0xB2, 0x41, 0xB4, 0x02, 0xCD, 0x21, 0xEB, 0xFC};  // DL 'A'; AH 02h; INT 21h for ever
    // wave.com: MOV AH, 09h; MOV DX, 0109h; INT 21h for ever, on its eight lines.
    bytes wave = {0xB4, 0x09, 0xBA, 0x09, 0x01, 0xCD, 0x21, 0xEB, 0xFC};
    const std::string lines = "*\r\n *\r\n  *\r\n   *\r\n    *\r\n   *\r\n  *\r\n *\r\n$";
    wave.insert(wave.end(), lines.begin(), lines.end());
    for (const std::size_t vm : {1900, 2250}) {
        SCOPED_TRACE(std::to_string(vm) + " KiB");
        run_opts o;
        o.vm_kib = vm;
        const result hi = under("", hello, o);
        EXPECT_EQ(hi.out, "Hello" + normal);
        EXPECT_EQ(hi.status, 0);
        o.stop_after = std::size_t{8} << 20;
        o.timeout = 10;
        for (const bytes& image : {cycle, wave, short_events(8000, false)}) agree(image, o);
    }
}

// Filters with many read sites over a few MiB of keys, long enough for the
// hop table to fill and grow while hops run: each begins with keys of a
// few letters (few ways, which fit in the table the run starts with) and
// goes on with keys of all kinds, so that the table grows after the hops
// have won, and at 128 sites the ways no longer fit in the largest table.
// Random keys through ways that depend on two keys never pay. Every
// engine mode gives the scan loop's bytes.
TEST(Engines, HopTableGrowingMidRun_SameBytes) {
    const std::string path = in_scratch("growing-keys.txt");
    const std::string random_path = in_scratch("random-keys.txt");
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        std::string few = keys(1 << 19, 21);
        for (char& c : few) c = "abcdefgh"[static_cast<unsigned char>(c) % 8];
        f << few;
        for (unsigned seed = 22; seed < 26; ++seed) f << text(1 << 20, seed);
        std::ofstream g(random_path, std::ios::binary | std::ios::trunc);
        for (unsigned seed = 26; seed < 30; ++seed) {
            std::string quiet = binary(1 << 20, seed);  // keys 0Ah..FFh: no function that acts
            for (char& c : quiet)
                if (static_cast<unsigned char>(c) < 0x0A) c = static_cast<char>(c + 0x0A);
            g << quiet;
        }
    }
    auto dollars = [](bytes b) {
        for (std::size_t i = b.size(); i < 0xFFFF; ++i) b.push_back("ab$"[i % 3]);
        return b;
    };
    auto read_into = [](int modrm) {
        bytes b = {0xB8, 0x00, 0x08, 0xCD, 0x21, 0x88};
        return emit(b, {modrm, 0x88, 0xC4, 0xCD, 0x21});
    };
    auto loop = [](bytes b) { return emit(b, {0xEB, static_cast<int>(-(b.size() + 2)) & 0xFF}); };
    const bytes two_keys = dollars(loop(cat({read_into(0xC2), read_into(0xC6), {0xB4, 0x09, 0xCD, 0x21}})));
    // The key before written too: every way depends on two keys, so each
    // hop keeps guesses of its own (text: ways that fit; random keys: hops
    // put out and their places taken by others).
    const bytes prev = ring({}, {cat({filter_site, {0x88, 0xDA, 0xCD, 0x21, 0x88, 0xC3}})}, {});
    struct grow_row {
        const char* name;
        bytes image;
        const std::string& input;
    };
    const std::vector<grow_row> rows = {
        {"Sites16", sites(16), path},
        {"Sites32", sites(32), path},
        {"Sites64", sites(64), path},
        {"Sites128", sites(128), path},
        {"RandomSites32", sites(32), random_path},
        {"RandomTwoKeys", two_keys, random_path},
        {"PreviousKey", prev, path},
        {"RandomPreviousKey", prev, random_path},
    };
    for (const grow_row& r : rows) {
        SCOPED_TRACE(r.name);
        run_opts o;
        o.input_file = r.input;
        o.stop_after = 8 << 20;
        o.timeout = 60;
        const result got = agree(r.image, o);
        EXPECT_EQ(got.status, 0);
        EXPECT_GT(got.out.size(), std::size_t{1} << 20);
    }
    unlink(path.c_str());
    unlink(random_path.c_str());
}
