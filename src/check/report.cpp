// A check's result in words: the fields of its JSON object, shared by
// tamrel-check --json and the page, and its line of text.
#include <cstdio>

#include "check/check.h"
#include "check/json.h"

namespace {

// Up to 8 bytes before the first difference and 8 from it, on both sides.
constexpr std::size_t before = 8, after = 8;

std::size_t window_from(std::size_t diff) { return diff > before ? diff - before : 0; }

std::string window(const std::string& s, std::size_t diff) {
    const std::size_t from = window_from(diff);
    return from < s.size() ? s.substr(from, diff + after - from) : std::string();
}

// The scan position as tamrel's messages give it: four hex digits.
std::string hex(int at) {
    char t[16];
    if (at < 0)
        std::snprintf(t, sizeof t, "-%04x", static_cast<unsigned>(-at));
    else
        std::snprintf(t, sizeof t, "%04x", static_cast<unsigned>(at));
    return t;
}

// Bytes in C's escapes, in quotes, for a line of text.
std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (const char ch : s) {
        const unsigned c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += ch;
        } else if (c == '\n') {
            q += "\\n";
        } else if (c == '\r') {
            q += "\\r";
        } else if (c == '\t') {
            q += "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            q += ch;
        } else {
            char x[8];
            std::snprintf(x, sizeof x, "\\x%02x", c);
            q += x;
        }
    }
    return q + "\"";
}

std::string num(std::uint64_t v) { return std::to_string(v); }

// n and the noun, plural but for one: "1 byte", "5 bytes".
std::string counted(std::uint64_t n, const char* noun) { return num(n) + " " + noun + (n == 1 ? "" : "s"); }

}  // namespace

std::string check_json(const ex_test* t, const check_result& r) {
    std::string j = "\"test\":";
    if (t)
        json_put_string(j, t->name);
    else
        j += "null";
    j += ",\"pass\":";
    j += r.pass ? "true" : "false";
    j += ",\"end\":\"";
    j += end_name(r.end);
    j += '"';
    if (r.end >= end_kinds) {  // nothing was run
        j += ",\"at\":null,\"first_difference\":null,\"instructions\":0,\"bytes\":0";
        if (r.end == end_asm) {
            j += ",\"errors\":[";
            for (std::size_t i = 0; i < r.errors.size(); ++i) {
                const asm_diag& d = r.errors[i];
                j += i ? ",{\"line\":" : "{\"line\":";
                j += std::to_string(d.line) + ",\"col\":" + std::to_string(d.col) + ",\"message\":";
                json_put_string(j, d.message);
                j += d.error ? ",\"severity\":\"error\"}" : ",\"severity\":\"warning\"}";
            }
            j += ']';
        }
        return j;
    }
    j += ",\"at\":" + std::to_string(r.at) + ",\"first_difference\":";
    if (r.output_ok || !t) {
        j += "null";
    } else {
        j += "{\"offset\":" + num(r.diff) + ",\"from\":" + num(window_from(r.diff)) + ",\"expected\":";
        json_put_bytes(j, window(t->output, r.diff));
        j += ",\"received\":";
        json_put_bytes(j, window(r.output, r.diff));
        j += '}';
    }
    j += ",\"instructions\":" + num(r.instructions) + ",\"bytes\":" + num(r.bytes);
    if (t && !t->regs.empty()) {
        j += ",\"regs\":{";
        for (std::size_t i = 0; i < t->regs.size(); ++i) {
            const int c = t->regs[i].code;
            const unsigned v = check_reg(r, c);
            j += i ? ",\"" : "\"";
            j += ex_reg_name(c);
            j += "\":" + std::to_string(v);
        }
        j += '}';
    }
    return j;
}

std::string check_text(const ex_test* t, const check_result& r) {
    if (r.end == end_asm) {
        std::string l = "FAIL: does not assemble";
        for (const asm_diag& d : r.errors)
            if (d.error) {
                l += ": line " + std::to_string(d.line) + ", column " + std::to_string(d.col) + ": " + d.message;
                break;  // the first error; --json gives them all
            }
        return l;
    }
    if (r.end == end_notcom) return "FAIL: not a COM file: larger than 65,535 bytes";
    if (r.end == end_unreadable) return "FAIL: cannot be read";
    std::string l = (r.pass ? "pass: " : "FAIL: ") + (t ? t->name : std::string());
    if (!r.output_ok && t) {
        l += ": output differs at byte " + num(r.diff) + ": expected " + quoted(window(t->output, r.diff)) +
             ", received " + quoted(window(r.output, r.diff));
        if (r.bytes > r.output.size()) l += " (" + counted(r.bytes, "byte") + " written)";
    }
    if (!r.end_ok && t) l += std::string(": ended ") + end_name(r.end) + ", expected " + end_name(t->end);
    if (!r.regs_ok && t)
        for (const ex_reg& g : t->regs) {
            const unsigned v = check_reg(r, g.code);
            char x[64];
            if (v != g.value) {
                std::snprintf(x, sizeof x, ": %s=%0*x, expected %0*x", ex_reg_name(g.code), g.code < 8 ? 4 : 2, v,
                              g.code < 8 ? 4 : 2, g.value);
                l += x;
            }
        }
    l += " (" + std::string(end_name(r.end)) + " at " + hex(r.at) + ", " + counted(r.instructions, "instruction") +
         ", " + counted(r.bytes, "byte") + ")";
    return l;
}
