// A small, strict JSON reader (RFC 8259) for exercise files: bytes in, a
// tree out, within limits of size and depth; strings exact UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum json_kind : int { json_null, json_bool, json_number, json_string, json_array, json_object };

struct json_member;  // a name and its value; std::pair may not hold a type still being defined

struct json {
    json_kind kind = json_null;
    bool yes = false;                  // json_bool
    double num = 0;                    // json_number
    std::string str;                   // json_string: UTF-8
    std::vector<json> items;           // json_array
    std::vector<json_member> members;  // json_object, in order, names unique
};

struct json_member {
    std::string name;
    json value;
};

// The limits: a larger text or a deeper nesting is refused.
constexpr std::size_t json_max_size = 16u << 20;
constexpr int json_max_depth = 64;

// Reads a whole text as one value. On error gives false with a message
// that says where ("line 3, column 14: ...").
bool json_read(std::string_view text, json& out, std::string& error);

// The member called name of an object, or nullptr.
const json* json_get(const json& obj, std::string_view name);

// The name of a kind, for messages: "a string", "an object", ...
const char* json_kind_name(json_kind k);

// Appends s, UTF-8, as a JSON string, quoted; a byte that is no UTF-8
// becomes U+FFFD, so that the output is always JSON.
void json_put_string(std::string& out, std::string_view s);
// Appends bytes as a JSON string whose characters are U+0000..U+00FF, one
// a byte: the form exercise files give bytes in.
void json_put_bytes(std::string& out, std::string_view bytes);
