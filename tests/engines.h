// What the engine tests share: images built from pieces, runs under each
// engine, and keys that are not all alike.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "runner.h"
#include "writers.h"

inline bytes& emit(bytes& b, std::initializer_list<int> v) {
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

inline bytes cat(std::initializer_list<bytes> parts) {
    bytes b;
    for (const bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

inline result under(const char* engine, const bytes& image, run_opts o) {
    o.engine = engine;
    return run_image(image, o);
}

// The translating engine in each of its modes: the default, and the two
// for diagnosis.
inline constexpr const char* modes[] = {"", "blocks", "hops"};

// Both engines (the translating one in each mode), the same bytes and the
// same status; gives the default engine's result. A run stopped by closing
// its output after stop_after bytes is compared on those bytes.
inline result agree(const bytes& image, run_opts o = {}) {
    const result ref = under("scan", image, o);
    EXPECT_FALSE(ref.timed_out);
    result first;
    for (const char* mode : modes) {
        SCOPED_TRACE(*mode ? mode : "default");
        const result got = under(mode, image, o);
        EXPECT_FALSE(got.timed_out);
        if (o.stop_after && (got.out.size() >= o.stop_after || ref.out.size() >= o.stop_after)) {
            EXPECT_GE(got.out.size(), o.stop_after);
            EXPECT_GE(ref.out.size(), o.stop_after);
            EXPECT_TRUE(got.out.compare(0, o.stop_after, ref.out, 0, o.stop_after) == 0)
                << "the engines differ within the first " << o.stop_after << " bytes";
        } else {
            EXPECT_EQ(got.out, ref.out);
        }
        EXPECT_EQ(got.err, ref.err);
        EXPECT_EQ(got.status, ref.status);
        if (!*mode) first = got;
    }
    return first;
}

// A loop longer than a short jump reaches back: head, then the units in
// chunks that run forward, then tail, and the way back to the head
// through a chain of short jumps, one in each chunk. pre runs once, first.
inline bytes ring(const bytes& head, const std::vector<bytes>& units, const bytes& tail, const bytes& pre = {}) {
    bytes b = cat({pre, head});
    std::vector<std::size_t> slots;
    std::size_t i = 0;
    while (i < units.size() || slots.empty()) {
        const std::size_t start = b.size();
        while (i < units.size() && b.size() + units[i].size() - start <= 100) b = cat({b, units[i++]});
        if (i == units.size())
            b = cat({b, tail});
        else
            emit(b, {0xEB, 0x02});  // over this chunk's back jump
        slots.push_back(b.size());
        emit(b, {0xEB, 0x00});  // filled in below
    }
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const long target = k == 0 ? static_cast<long>(pre.size()) : static_cast<long>(slots[k - 1]);
        const long d = target - static_cast<long>(slots[k] + 2);
        EXPECT_GE(d, -128);
        b[slots[k] + 1] = static_cast<std::uint8_t>(d);
    }
    return b;
}

// Keys that are not all alike: a fixed sequence, the same on every run.
inline std::string keys(std::size_t n, unsigned seed) {
    return writers::drawn(n, seed, [](std::uint32_t r) { return static_cast<char>('!' + r % 90); });
}

// A lap of n writes of 02h, each after one or two instructions, and every
// tenth after a long stretch of moves (which the plain path runs by its
// block from its second visit) that turns DL, BL, CL and BH round, so that
// the period search meets both kinds of stretch; keyed: a key read first
// each lap.
inline bytes short_events(int n, bool keyed) {
    std::vector<bytes> units;
    for (int i = 0; i < n; ++i) {
        bytes u;
        if (i % 10 == 9)
            for (int k = 0; k < 6; ++k)
                emit(u, {0x88, 0xD7, 0x88, 0xDA, 0x88, 0xCB, 0x88, 0xF9});  // BH=DL DL=BL BL=CL CL=BH
        else if (i % 2)
            emit(u, {0xB2, 'a' + i % 26});  // MOV DL, letter
        else
            emit(u, {0xB1, 'A' + i % 26, 0xB4, 0x02});  // MOV CL, letter; MOV AH, 02h
        units.push_back(emit(u, {0xCD, 0x21}));
    }
    bytes head = {0xB4, 0x02, 0xB2, '0', 0xB3, '1', 0xB1, '2'};
    if (keyed) head = cat({{0xB4, 0x08, 0xCD, 0x21}, head});
    return ring(head, units, {});
}
