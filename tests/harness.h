// In-process harness for unit tests: zeroed machine, captured output, keys
// from a queue, and end() turned into an exception that the test catches.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>

#include "app/tamrel.h"
#include "console/console.h"
#include "console/seam.h"
#include "engine/engine.h"
#include "machine/end.h"
#include "machine/x86.h"

struct quitted {
    int status;
};

inline std::string captured;
inline std::deque<int> keyq;

inline void capture(const char* p, std::size_t n) { captured.append(p, n); }
inline int nextkey() {
    if (keyq.empty()) return -1;
    const int c = keyq.front();
    keyq.pop_front();
    return c;
}
[[noreturn]] inline void throw_quit(int status) { throw quitted{status}; }

class machine : public ::testing::Test {
protected:
    void SetUp() override {
        x86_reset();
        con_discard();
        captured.clear();
        keyq.clear();
        con_sink(capture);
        con_keys(nextkey);
        end_quit(throw_quit);
    }
    void TearDown() override {
        con_discard();
        con_sink(nullptr);
        con_keys(nullptr);
    }
    // Places bytes into filebuf at an image offset.
    static void put(int at, std::initializer_list<int> bytes) {
        for (int b : bytes) filebuf[static_cast<unsigned>(at++)] = static_cast<std::uint8_t>(b);
    }
    // Everything written so far.
    static std::string out() {
        con_flush();
        return captured;
    }
};

// Runs f, which must end the run through end(); gives the output.
template <class F>
std::string ends(F f) {
    try {
        f();
    } catch (const quitted& q) {
        EXPECT_EQ(q.status, 0);
        return captured;
    }
    ADD_FAILURE() << "the run did not end";
    return captured;
}
