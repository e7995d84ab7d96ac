// CP932 (Shift_JIS) to Unicode, for tamrel's own Japanese texts only: the
// characters those texts use, not the whole code page.
#pragma once

#include <cstddef>

// The character at p, as a code point, and p moved past it. Bytes below
// 0x80 are ASCII and A1..DF the half-width katakana; a pair not in the
// table, a lead byte with nothing after it, or any other byte gives U+FFFD.
char32_t cp932_next(const char*& p);

// s as UTF-8 in out (at most room bytes, no terminator); gives the length.
std::size_t cp932_utf8(const char* s, char* out, std::size_t room);

// Whether the locale the variables name is UTF-8: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty decides (nullptr: unset).
bool utf8_locale(const char* all, const char* ctype, const char* lang);
