// CP932 to Unicode for tamrel's own texts: a small table of the characters
// they use, and UTF-8 encoding. No locale database is involved.
#include "console/cp932.h"

#include <cstdint>

namespace {

struct pair {
    std::uint16_t sjis;
    char32_t code;
};

// In CP932 order.
constexpr pair table[] = {
    {0x8142, U'\u3002'},  // 。
    {0x82B5, U'\u3057'},  // し
    {0x82BD, U'\u305F'},  // た
    {0x82CD, U'\u306F'},  // は
    {0x82DC, U'\u307E'},  // ま
    {0x82F0, U'\u3092'},  // を
    {0x89BC, U'\u4EEE'},  // 仮
    {0x8C9F, U'\u691C'},  // 検
    {0x8F6F, U'\u51FA'},  // 出
    {0x90B3, U'\u6B63'},  // 正
    {0x9573, U'\u4E0D'},  // 不
    {0x96BD, U'\u547D'},  // 命
    {0x97DF, U'\u4EE4'},  // 令
};

constexpr bool ordered() {
    for (std::size_t i = 1; i < sizeof table / sizeof table[0]; ++i)
        if (table[i - 1].sjis >= table[i].sjis) return false;
    return true;
}
static_assert(ordered());

bool lead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool contains(const char* s, const char* word) {
    for (; *s; ++s) {
        std::size_t i = 0;
        while (word[i] && lower(s[i]) == word[i]) ++i;
        if (!word[i]) return true;
    }
    return false;
}

}  // namespace

char32_t cp932_next(const char*& p) {
    const unsigned b = static_cast<unsigned char>(*p++);
    if (b < 0x80) return b;
    if (b >= 0xA1 && b <= 0xDF) return 0xFF61 + (b - 0xA1);  // half-width katakana
    if (!lead(b) || *p == '\0') return 0xFFFD;
    const unsigned w = b << 8 | static_cast<unsigned char>(*p++);
    for (const pair& e : table)
        if (e.sjis == w) return e.code;
    return 0xFFFD;
}

std::size_t cp932_utf8(const char* s, char* out, std::size_t room) {
    std::size_t n = 0;
    while (*s) {
        const char32_t c = cp932_next(s);
        char t[3];
        std::size_t k;
        if (c < 0x80) {
            t[0] = static_cast<char>(c);
            k = 1;
        } else if (c < 0x800) {
            t[0] = static_cast<char>(0xC0 | c >> 6);
            t[1] = static_cast<char>(0x80 | (c & 0x3F));
            k = 2;
        } else {  // every character here lies in the Basic Multilingual Plane
            t[0] = static_cast<char>(0xE0 | c >> 12);
            t[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            t[2] = static_cast<char>(0x80 | (c & 0x3F));
            k = 3;
        }
        if (n + k > room) break;
        for (std::size_t i = 0; i < k; ++i) out[n++] = t[i];
    }
    return n;
}

bool utf8_locale(const char* all, const char* ctype, const char* lang) {
    const char* v = all && *all ? all : ctype && *ctype ? ctype : lang;
    return v && (contains(v, "utf-8") || contains(v, "utf8"));
}
