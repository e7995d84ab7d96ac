// The JSON reader: one pass of recursive descent over the bytes, with the
// position kept for messages; and the two string writers.
#include "check/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct reader {
    std::string_view t;
    std::size_t i = 0;
    std::string error;

    bool fail(const char* what) {
        if (!error.empty()) return false;
        std::size_t line = 1, col = 1;
        for (std::size_t k = 0; k < i && k < t.size(); ++k) {
            if (t[k] == '\n') {
                ++line;
                col = 1;
            } else if ((static_cast<unsigned char>(t[k]) & 0xC0) != 0x80) {
                ++col;  // a column is a character, not a byte
            }
        }
        char m[64];
        std::snprintf(m, sizeof m, "line %zu, column %zu: ", line, col);
        error = m;
        error += what;
        return false;
    }
    int peek() const { return i < t.size() ? static_cast<unsigned char>(t[i]) : -1; }
    void space() {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    }
    bool word(const char* w) {
        const std::size_t n = std::strlen(w);
        if (t.substr(i, n) != w) return fail("not a JSON value");
        i += n;
        return true;
    }
    bool value(json& v, int depth);
    bool string(std::string& s);
    bool number(json& v);
    bool hex4(unsigned& u);
};

// Appends code point c (at most 10FFFFh, no surrogate) as UTF-8.
void put_utf8(std::string& s, unsigned c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at p (at most n bytes), or
// 0: no overlong forms, no surrogates, nothing above 10FFFFh.
std::size_t utf8_len(const unsigned char* p, std::size_t n) {
    const unsigned b = p[0];
    if (b < 0x80) return 1;
    std::size_t k;
    unsigned lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        k = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        k = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;  // D800..DFFF are not characters
    } else if (b >= 0xF0 && b <= 0xF4) {
        k = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (n < k || p[1] < lo || p[1] > hi) return 0;
    for (std::size_t j = 2; j < k; ++j)
        if ((p[j] & 0xC0) != 0x80) return 0;
    return k;
}

bool reader::hex4(unsigned& u) {
    u = 0;
    for (int k = 0; k < 4; ++k) {
        const int c = peek();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return fail("\\u wants four hex digits");
        u = u * 16 + static_cast<unsigned>(d);
        ++i;
    }
    return true;
}

bool reader::string(std::string& s) {
    ++i;  // the opening quote
    for (;;) {
        if (i >= t.size()) return fail("a string has no closing quote");
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '"') {
            ++i;
            return true;
        }
        if (c < 0x20) return fail("a control character in a string must be escaped");
        if (c != '\\') {
            const std::size_t k = utf8_len(reinterpret_cast<const unsigned char*>(t.data()) + i, t.size() - i);
            if (k == 0) return fail("not UTF-8");
            s.append(t.data() + i, k);
            i += k;
            continue;
        }
        ++i;
        const int e = peek();
        ++i;
        switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
            unsigned u;
            if (!hex4(u)) return false;
            if (u >= 0xDC00 && u <= 0xDFFF) return fail("a low surrogate without a high one");
            if (u >= 0xD800 && u <= 0xDBFF) {  // a pair: the low half must follow
                unsigned lo;
                if (t.substr(i, 2) != "\\u") return fail("a high surrogate without a low one");
                i += 2;
                if (!hex4(lo)) return false;
                if (lo < 0xDC00 || lo > 0xDFFF) return fail("a high surrogate without a low one");
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            }
            put_utf8(s, u);
            break;
        }
        default: --i; return fail("an unknown escape in a string");
        }
    }
}

bool reader::number(json& v) {
    const std::size_t from = i;
    if (peek() == '-') ++i;
    if (peek() == '0') {
        ++i;
    } else if (peek() >= '1' && peek() <= '9') {
        while (peek() >= '0' && peek() <= '9') ++i;
    } else {
        return fail("not a JSON value");
    }
    if (peek() == '.') {
        ++i;
        if (!(peek() >= '0' && peek() <= '9')) return fail("a digit must follow the decimal point");
        while (peek() >= '0' && peek() <= '9') ++i;
    }
    if (peek() == 'e' || peek() == 'E') {
        ++i;
        if (peek() == '+' || peek() == '-') ++i;
        if (!(peek() >= '0' && peek() <= '9')) return fail("a digit must follow the exponent");
        while (peek() >= '0' && peek() <= '9') ++i;
    }
    const std::string n(t.substr(from, i - from));  // strtod needs the terminating NUL
    v.kind = json_number;
    v.num = std::strtod(n.c_str(), nullptr);
    if (!std::isfinite(v.num)) return fail("a number too large");
    return true;
}

bool reader::value(json& v, int depth) {
    if (depth >= json_max_depth) return fail("nested too deeply");
    space();
    switch (peek()) {
    case '{':
        ++i;
        v.kind = json_object;
        space();
        if (peek() == '}') {
            ++i;
            return true;
        }
        for (;;) {
            space();
            if (peek() != '"') return fail("a field name in quotes expected");
            std::string name;
            if (!string(name)) return false;
            for (const auto& m : v.members)
                if (m.name == name) return fail(("the field \"" + name + "\" twice").c_str());
            space();
            if (peek() != ':') return fail("':' expected after a field name");
            ++i;
            v.members.push_back({std::move(name), json{}});
            if (!value(v.members.back().value, depth + 1)) return false;
            space();
            if (peek() == ',') {
                ++i;
                continue;
            }
            if (peek() == '}') {
                ++i;
                return true;
            }
            return fail("',' or '}' expected");
        }
    case '[':
        ++i;
        v.kind = json_array;
        space();
        if (peek() == ']') {
            ++i;
            return true;
        }
        for (;;) {
            v.items.emplace_back();
            if (!value(v.items.back(), depth + 1)) return false;
            space();
            if (peek() == ',') {
                ++i;
                continue;
            }
            if (peek() == ']') {
                ++i;
                return true;
            }
            return fail("',' or ']' expected");
        }
    case '"': v.kind = json_string; return string(v.str);
    case 't':
        v.kind = json_bool;
        v.yes = true;
        return word("true");
    case 'f': v.kind = json_bool; return word("false");
    case 'n': return word("null");
    case -1: return fail("the text ends where a value should be");
    default: return number(v);
    }
}

}  // namespace

bool json_read(std::string_view text, json& out, std::string& error) {
    out = json{};
    reader r{text, 0, {}};
    if (text.size() > json_max_size) {
        error = "larger than 16 MiB";
        return false;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") r.i = 3;  // a byte-order mark, which some editors write
    bool ok = r.value(out, 0);
    if (ok) {
        r.space();
        if (r.i != text.size()) ok = r.fail("more after the value");
    }
    if (!ok) error = r.error;
    return ok;
}

const json* json_get(const json& obj, std::string_view name) {
    for (const auto& m : obj.members)
        if (m.name == name) return &m.value;
    return nullptr;
}

const char* json_kind_name(json_kind k) {
    switch (k) {
    case json_null: return "null";
    case json_bool: return "true or false";
    case json_number: return "a number";
    case json_string: return "a string";
    case json_array: return "an array";
    default: return "an object";
    }
}

// One character c of a string, escaped as JSON needs.
static void put_char(std::string& out, unsigned c) {
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    if (c < 0x20 || c == 0x7F) {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", c);
        out += u;
    } else {
        put_utf8(out, c);
    }
}

void json_put_string(std::string& out, std::string_view s) {
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        if (p[i] < 0x80) {
            put_char(out, p[i++]);
        } else if (const std::size_t k = utf8_len(p + i, s.size() - i)) {
            out.append(s.data() + i, k);  // UTF-8 goes as it is
            i += k;
        } else {
            out += "\\ufffd";  // a byte that is no UTF-8 (a file name's): the replacement character
            ++i;
        }
    }
    out += '"';
}

void json_put_bytes(std::string& out, std::string_view bytes) {
    out += '"';
    for (const char ch : bytes) {
        const unsigned c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c < 0xA0) {  // C1 controls: escaped, so a reader sees them
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", c);
            out += u;
        } else {
            put_char(out, c);
        }
    }
    out += '"';
}
