// Reading an exercise file: JSON into the exercise, every field's type
// checked and named on error; unknown fields are ignored.
#include "check/exercise.h"

#include <cmath>

#include "check/json.h"

static constexpr const char* reg_names[16] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di",
                                              "al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};

const char* ex_reg_name(int code) { return code >= 0 && code < 16 ? reg_names[code] : "?"; }

namespace {

// A field's path in messages: "tests[1].limit.output".
std::string at(const std::string& path, const char* name) { return path.empty() ? name : path + "." + name; }

bool bad(std::string& error, const std::string& path, const std::string& what) {
    error = path + ": " + what;
    return false;
}

bool wrong_type(std::string& error, const std::string& path, const json& v, const char* want) {
    return bad(error, path, std::string("must be ") + want + ", not " + json_kind_name(v.kind));
}

bool text_field(const json& obj, const char* name, const std::string& path, std::string& out, std::string& error) {
    const json* v = json_get(obj, name);
    if (!v) return true;
    if (v->kind != json_string) return wrong_type(error, at(path, name), *v, "a string");
    out = v->str;
    return true;
}

// A whole number from 0 to max.
bool count_field(const json& obj, const char* name, const std::string& path, std::uint64_t max, std::uint64_t& out,
                 std::string& error) {
    const json* v = json_get(obj, name);
    if (!v) return true;
    const std::string p = at(path, name);
    if (v->kind != json_number) return wrong_type(error, p, *v, "a number");
    if (!(v->num >= 0 && v->num <= static_cast<double>(max) && v->num == std::floor(v->num)))
        return bad(error, p, "must be a whole number from 0 to " + std::to_string(max));
    out = static_cast<std::uint64_t>(v->num);
    return true;
}

int b64(int c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard base64 (RFC 4648), with or without its padding.
bool base64(const std::string& s, std::string& out) {
    std::size_t n = s.size();
    if (n % 4 == 0 && n > 0 && s[n - 1] == '=') --n;
    if (n % 4 == 3 && s.size() % 4 == 0 && s[n - 1] == '=') --n;
    if (n % 4 == 1) return false;
    unsigned acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int d = b64(static_cast<unsigned char>(s[i]));
        if (d < 0) return false;
        acc = (acc << 6 | static_cast<unsigned>(d)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(acc >> bits & 0xFF);
        }
    }
    return (acc & ((1u << bits) - 1)) == 0;  // the unused bits are zero
}

// Bytes: a string of U+0000..U+00FF, one byte each, or {"base64": "..."}.
bool bytes_field(const json& obj, const char* name, const std::string& path, std::string& out, bool& given,
                 std::string& error) {
    const json* v = json_get(obj, name);
    if (!v) return true;
    const std::string p = at(path, name);
    given = true;
    out.clear();
    if (v->kind == json_object) {
        const json* b = json_get(*v, "base64");
        if (!b) return bad(error, p, "an object of bytes must have the field base64");
        if (b->kind != json_string) return wrong_type(error, p + ".base64", *b, "a string");
        if (!base64(b->str, out)) return bad(error, p + ".base64", "is not base64");
        return true;
    }
    if (v->kind != json_string) return wrong_type(error, p, *v, "a string or {\"base64\": ...}");
    const std::string& s = v->str;  // well-formed UTF-8, as the reader checked
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
            out += static_cast<char>((c & 3) << 6 | (static_cast<unsigned char>(s[++i]) & 0x3F));
        } else {
            return bad(error, p,
                       "character " + std::to_string(out.size() + 1) +
                           " is above U+00FF: a string gives one byte a character; write other bytes as "
                           "{\"base64\": ...}");
        }
    }
    return true;
}

bool end_field(const json& obj, const std::string& path, int& out, std::string& error) {
    const json* v = json_get(obj, "end");
    if (!v) return true;
    const std::string p = at(path, "end");
    if (v->kind != json_string) return wrong_type(error, p, *v, "a string");
    for (int k = 0; k < end_kinds; ++k)
        if (v->str == end_name(k)) {
            out = k;
            return true;
        }
    std::string all;
    for (int k = 0; k < end_kinds; ++k) all += std::string(k ? ", " : "") + end_name(k);
    return bad(error, p, "\"" + v->str + "\" is no end; the ends are " + all);
}

// A register's value: a number, or a string of hex digits after 0x.
bool reg_value(const json& v, const std::string& p, unsigned max, unsigned& out, std::string& error) {
    double x = -1;
    if (v.kind == json_number) {
        x = v.num;
    } else if (v.kind == json_string && v.str.size() > 2 && v.str.size() <= 6 && (v.str[0] == '0') &&
               (v.str[1] == 'x' || v.str[1] == 'X')) {
        x = 0;
        for (std::size_t i = 2; i < v.str.size(); ++i) {
            const int c = static_cast<unsigned char>(v.str[i]);
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return bad(error, p, "\"" + v.str + "\" is no hex number");
            x = x * 16 + d;
        }
    } else {
        return wrong_type(error, p, v, "a number or a string \"0x...\"");
    }
    if (!(x >= 0 && x <= max && x == std::floor(x)))
        return bad(error, p, "must be a whole number from 0 to " + std::to_string(max));
    out = static_cast<unsigned>(x);
    return true;
}

bool regs_field(const json& obj, const std::string& path, std::vector<ex_reg>& out, std::string& error) {
    const json* v = json_get(obj, "regs");
    if (!v) return true;
    const std::string p = at(path, "regs");
    if (v->kind != json_object) return wrong_type(error, p, *v, "an object");
    for (const auto& [name, val] : v->members) {
        int code = -1;
        for (int k = 0; k < 16; ++k) {
            const char* n = reg_names[k];
            if (name.size() == 2 && (name[0] | 0x20) == n[0] && (name[1] | 0x20) == n[1]) code = k;
        }
        if (code < 0) return bad(error, p + "." + name, "is no register (ax cx dx bx sp bp si di, al..bh)");
        unsigned x;
        if (!reg_value(val, p + "." + name, code < 8 ? 0xFFFF : 0xFF, x, error)) return false;
        out.push_back({code, x});
    }
    return true;
}

bool test(const json& t, const std::string& p, std::size_t index, ex_test& out, std::string& error) {
    if (t.kind != json_object) return wrong_type(error, p, t, "an object");
    out.name = "test " + std::to_string(index + 1);
    bool input_given = false;
    if (!text_field(t, "name", p, out.name, error) || !bytes_field(t, "input", p, out.input, input_given, error) ||
        !bytes_field(t, "output", p, out.output, out.has_output, error) || !end_field(t, p, out.end, error) ||
        !regs_field(t, p, out.regs, error))
        return false;
    if (const json* l = json_get(t, "limit")) {
        const std::string lp = at(p, "limit");
        if (l->kind != json_object) return wrong_type(error, lp, *l, "an object");
        if (!count_field(*l, "instructions", lp, ex_max_instructions, out.limit.instructions, error) ||
            !count_field(*l, "output", lp, ex_max_output, out.limit.output, error))
            return false;
    }
    return true;
}

}  // namespace

bool ex_read(std::string_view text, exercise& ex, std::string& error) {
    ex = exercise{};
    json root;
    if (!json_read(text, root, error)) return false;
    if (root.kind != json_object) return wrong_type(error, "the exercise", root, "an object");
    if (!text_field(root, "title", "", ex.title, error) || !text_field(root, "text", "", ex.text, error) ||
        !text_field(root, "starter", "", ex.starter, error))
        return false;
    const json* tests = json_get(root, "tests");
    if (!tests) return bad(error, "tests", "missing: an exercise has at least one test");
    if (tests->kind != json_array) return wrong_type(error, "tests", *tests, "an array");
    if (tests->items.empty()) return bad(error, "tests", "is empty: an exercise has at least one test");
    for (std::size_t i = 0; i < tests->items.size(); ++i) {
        ex.tests.emplace_back();
        if (!test(tests->items[i], "tests[" + std::to_string(i) + "]", i, ex.tests.back(), error)) return false;
    }
    return true;
}
