// The checker in the page's check worker (web/check_worker.js calls it):
// an exercise's JSON and a program (a source or an image) in, each test's
// verdict out as the JSON objects tamrel-check --json writes, without
// their "file". check_one runs an image once with the given input and
// limits, as a test with no output wanted (a host's counted run).
#include "check/check.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check/json.h"

static std::string ex_text;  // the exercise's JSON, UTF-8
static std::string prog;     // the program: a source's UTF-8 or an image
static std::string input;    // check_one's keys
static std::string out;      // the results
static std::string bytes;    // check_one's output, up to its limit

extern "C" {

// Room for n bytes of the exercise (which 0), of the program (1) or of
// check_one's input (2): the page writes them there, then calls check_go
// or check_one.
EMSCRIPTEN_KEEPALIVE char* check_in(int which, int n) {
    std::string& s = which == 2 ? input : which ? prog : ex_text;
    s.assign(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    return s.data();
}

// Runs every test on the program (a source when source is nonzero): gives
// 1 and a JSON array of the results in check_out, or 0 and the exercise
// file's error there, as text.
EMSCRIPTEN_KEEPALIVE int check_go(int source) {
    exercise ex;
    std::string error;
    if (!ex_read(ex_text, ex, error)) {
        out = error;
        return 0;
    }
    const std::vector<check_result> rs =
        source ? check_source(prog, ex)
               : check_image(reinterpret_cast<const std::uint8_t*>(prog.data()), prog.size(), ex);
    const bool whole = rs.size() == 1 && rs[0].end >= end_kinds;  // nothing was run
    out = "[";
    for (std::size_t i = 0; i < rs.size(); ++i) {
        out += i ? ",{" : "{";
        out += check_json(whole ? nullptr : &ex.tests[i], rs[i]) + "}";
    }
    out += "]";
    return 1;
}

// Runs the image (the program's bytes) once with check_one's input and
// the limits (counts; doubles, as a count may pass 2^31): its result's
// JSON object in check_out, the bytes it wrote (up to the output limit)
// in check_bytes.
EMSCRIPTEN_KEEPALIVE void check_one(double instructions, double output) {
    ex_test t;
    t.name = "run";
    t.input = input;
    t.limit.instructions = static_cast<std::uint64_t>(instructions);
    t.limit.output = static_cast<std::uint64_t>(output);
    const check_result r = check_run(reinterpret_cast<const std::uint8_t*>(prog.data()), prog.size(), t);
    out = "{" + check_json(&t, r) + "}";
    bytes = r.output;
}

EMSCRIPTEN_KEEPALIVE const char* check_bytes() { return bytes.data(); }
EMSCRIPTEN_KEEPALIVE int check_bytes_size() { return static_cast<int>(bytes.size()); }

EMSCRIPTEN_KEEPALIVE const char* check_out() { return out.data(); }
EMSCRIPTEN_KEEPALIVE int check_out_size() { return static_cast<int>(out.size()); }

}  // extern "C"
