// The JSON reader and the exercise reader: what they accept, what they
// refuse and the message that says where; the bytes fields, the defaults.
#include "check/json.h"

#include <gtest/gtest.h>

#include <string>

#include "check/exercise.h"

namespace {

struct json_row {
    const char* text;
    const char* error;  // nullptr: accepted; else a part of the message
};

class json_refuses : public ::testing::TestWithParam<json_row> {};

TEST_P(json_refuses, as_the_grammar_says) {
    const json_row& r = GetParam();
    json v;
    std::string error;
    const bool ok = json_read(r.text, v, error);
    if (!r.error) {
        EXPECT_TRUE(ok) << r.text << ": " << error;
    } else {
        EXPECT_FALSE(ok) << r.text;
        EXPECT_NE(error.find(r.error), std::string::npos) << r.text << ": " << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    rows, json_refuses,
    ::testing::Values(json_row{"{}", nullptr}, json_row{" [1, -0.5e+3, true, false, null, \"x\"] ", nullptr},
                      json_row{"\xEF\xBB\xBF{}", nullptr}, json_row{"", "line 1, column 1: the text ends"},
                      json_row{"{\"a\":1,}", "a field name"}, json_row{"[1,]", "not a JSON value"},
                      json_row{"[1 2]", "',' or ']'"}, json_row{"{\"a\" 1}", "':'"},
                      json_row{"{\"a\":1,\"a\":2}", "the field \"a\" twice"}, json_row{"01", "more after"},
                      json_row{"1.", "decimal point"}, json_row{"1e", "exponent"}, json_row{"-", "not a JSON"},
                      json_row{"1e400", "too large"}, json_row{"tru", "not a JSON"}, json_row{"{} x", "more after"},
                      json_row{"\"a\nb\"", "control character"}, json_row{"\"\\x\"", "unknown escape"},
                      json_row{"\"\\u12\"", "four hex digits"}, json_row{"\"abc", "no closing quote"},
                      json_row{"\"\\ud800\"", "high surrogate without a low"},
                      json_row{"\"\\ud800\\u0041\"", "high surrogate without a low"},
                      json_row{"\"\\udc00\"", "low surrogate without a high"},
                      json_row{"\"\xC0\x80\"", "not UTF-8"},          // overlong NUL
                      json_row{"\"\xE0\x80\xAF\"", "not UTF-8"},      // overlong '/'
                      json_row{"\"\xED\xA0\x80\"", "not UTF-8"},      // an encoded surrogate
                      json_row{"\"\xF4\x90\x80\x80\"", "not UTF-8"},  // above 10FFFFh
                      json_row{"\"\xE2\x82\"", "not UTF-8"},          // cut short
                      json_row{"\"\xFF\"", "not UTF-8"}, json_row{"\"\xF0\x9F\x98\x80\"", nullptr},
                      json_row{"[\n  1,\n  @]", "line 3, column 3"}, json_row{"\"\xC3\xA9\" x", "line 1, column 5"}));

TEST(json, decodes_escapes_and_surrogate_pairs_into_utf8) {
    json v;
    std::string error;
    ASSERT_TRUE(json_read("\"\\u0041\\u00e9\\u20ac\\ud83d\\ude00\\n\\/\\\"\"", v, error)) << error;
    EXPECT_EQ(v.str, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n/\"");
}

TEST(json, keeps_members_in_order_and_finds_them) {
    json v;
    std::string error;
    ASSERT_TRUE(json_read("{\"b\": [1, {\"c\": null}], \"a\": 2.5}", v, error)) << error;
    ASSERT_EQ(v.members.size(), 2u);
    EXPECT_EQ(v.members[0].name, "b");
    ASSERT_NE(json_get(v, "a"), nullptr);
    EXPECT_EQ(json_get(v, "a")->num, 2.5);
    EXPECT_EQ(json_get(v, "b")->items[1].members[0].value.kind, json_null);
    EXPECT_EQ(json_get(v, "z"), nullptr);
}

TEST(json, nests_to_its_depth_limit_and_no_deeper) {
    json v;
    std::string error;
    const auto nest = [](int n) {
        return std::string(static_cast<std::size_t>(n), '[') + std::string(static_cast<std::size_t>(n), ']');
    };
    EXPECT_TRUE(json_read(nest(json_max_depth), v, error)) << error;
    EXPECT_FALSE(json_read(nest(json_max_depth + 1), v, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos);
    EXPECT_FALSE(json_read(nest(100000), v, error));  // refused long before the stack runs out
}

TEST(json, refuses_a_text_over_its_size_limit) {
    json v;
    std::string error;
    const std::string big = "\"" + std::string(json_max_size, 'a') + "\"";
    EXPECT_FALSE(json_read(big, v, error));
    EXPECT_NE(error.find("16 MiB"), std::string::npos);
}

TEST(json, writes_bytes_that_read_back_as_the_same_bytes) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    std::string j = "{\"tests\":[{\"output\":";
    json_put_bytes(j, all);
    j += "}]}";
    exercise ex;
    std::string error;
    ASSERT_TRUE(ex_read(j, ex, error)) << error;
    EXPECT_EQ(ex.tests[0].output, all);
}

TEST(json, writes_any_bytes_as_a_string_that_reads_back) {
    std::string j;
    json_put_string(j, "a\xFF\xC3\xA9\"\n\x01\xED\xA0\x80");
    EXPECT_EQ(j, "\"a\\ufffd\xC3\xA9\\\"\\n\\u0001\\ufffd\\ufffd\\ufffd\"");
    json v;
    std::string error;
    ASSERT_TRUE(json_read(j, v, error)) << error;
    EXPECT_EQ(v.str, "a\xEF\xBF\xBD\xC3\xA9\"\n\x01\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// ------------------------------------------------------------ exercises
struct ex_row {
    const char* text;
    const char* error;  // nullptr: read; else the whole message
};

class exercise_file : public ::testing::TestWithParam<ex_row> {};

TEST_P(exercise_file, names_the_field_at_fault) {
    const ex_row& r = GetParam();
    exercise ex;
    std::string error;
    const bool ok = ex_read(r.text, ex, error);
    if (!r.error) {
        EXPECT_TRUE(ok) << r.text << ": " << error;
    } else {
        EXPECT_FALSE(ok) << r.text;
        EXPECT_EQ(error, r.error) << r.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    rows, exercise_file,
    ::testing::Values(
        ex_row{"{\"tests\":[{}]}", nullptr},
        ex_row{"{\"tests\":[{}], \"unknown\": {\"deep\": [1]}, \"x\": 1}", nullptr},
        ex_row{"[]", "the exercise: must be an object, not an array"},
        ex_row{"{}", "tests: missing: an exercise has at least one test"},
        ex_row{"{\"tests\":[]}", "tests: is empty: an exercise has at least one test"},
        ex_row{"{\"tests\":{}}", "tests: must be an array, not an object"},
        ex_row{"{\"title\":1,\"tests\":[{}]}", "title: must be a string, not a number"},
        ex_row{"{\"text\":null,\"tests\":[{}]}", "text: must be a string, not null"},
        ex_row{"{\"starter\":[],\"tests\":[{}]}", "starter: must be a string, not an array"},
        ex_row{"{\"tests\":[1]}", "tests[0]: must be an object, not a number"},
        ex_row{"{\"tests\":[{},{\"name\":true}]}", "tests[1].name: must be a string, not true or false"},
        ex_row{"{\"tests\":[{\"input\":5}]}", "tests[0].input: must be a string or {\"base64\": ...}, not a number"},
        ex_row{"{\"tests\":[{\"output\":\"a\\u0100\"}]}",
               "tests[0].output: character 2 is above U+00FF: a string gives one byte a character; write other "
               "bytes as {\"base64\": ...}"},
        ex_row{"{\"tests\":[{\"output\":{}}]}", "tests[0].output: an object of bytes must have the field base64"},
        ex_row{"{\"tests\":[{\"output\":{\"base64\":1}}]}", "tests[0].output.base64: must be a string, not a number"},
        ex_row{"{\"tests\":[{\"output\":{\"base64\":\"QQ=\"}}]}", "tests[0].output.base64: is not base64"},
        ex_row{"{\"tests\":[{\"output\":{\"base64\":\"QR==\"}}]}", "tests[0].output.base64: is not base64"},
        ex_row{"{\"tests\":[{\"output\":{\"base64\":\"Q\"}}]}", "tests[0].output.base64: is not base64"},
        ex_row{"{\"tests\":[{\"end\":4}]}", "tests[0].end: must be a string, not a number"},
        ex_row{"{\"tests\":[{\"end\":\"asm-error\"}]}",
               "tests[0].end: \"asm-error\" is no end; the ends are terminated, breakpoint, illegal, endless, "
               "image-end, input-ended, limit"},
        ex_row{"{\"tests\":[{\"regs\":[]}]}", "tests[0].regs: must be an object, not an array"},
        ex_row{"{\"tests\":[{\"regs\":{\"ip\":0}}]}",
               "tests[0].regs.ip: is no register (ax cx dx bx sp bp si di, al..bh)"},
        ex_row{"{\"tests\":[{\"regs\":{\"ax\":65536}}]}", "tests[0].regs.ax: must be a whole number from 0 to 65535"},
        ex_row{"{\"tests\":[{\"regs\":{\"al\":256}}]}", "tests[0].regs.al: must be a whole number from 0 to 255"},
        ex_row{"{\"tests\":[{\"regs\":{\"ax\":\"0x12g4\"}}]}", "tests[0].regs.ax: \"0x12g4\" is no hex number"},
        ex_row{"{\"tests\":[{\"regs\":{\"ax\":true}}]}",
               "tests[0].regs.ax: must be a number or a string \"0x...\", not true or false"},
        ex_row{"{\"tests\":[{\"limit\":3}]}", "tests[0].limit: must be an object, not a number"},
        ex_row{"{\"tests\":[{\"limit\":{\"output\":\"1\"}}]}", "tests[0].limit.output: must be a number, not a string"},
        ex_row{"{\"tests\":[{\"limit\":{\"instructions\":1.5}}]}",
               "tests[0].limit.instructions: must be a whole number from 0 to 10000000000"},
        ex_row{"{\"tests\":[{\"limit\":{\"output\":-1}}]}",
               "tests[0].limit.output: must be a whole number from 0 to 67108864"},
        ex_row{"{\"tests\":[{\"limit\":{\"output\":67108865}}]}",
               "tests[0].limit.output: must be a whole number from 0 to 67108864"},
        ex_row{"{\"tests\":[{]}", "line 1, column 12: a field name in quotes expected"}));

TEST(exercise, reads_every_field_and_gives_the_defaults) {
    exercise ex;
    std::string error;
    ASSERT_TRUE(ex_read(R"({"title": "Say hello", "text": "Write `Hello`.", "starter": "org 100h\n",
        "tests": [{"name": "prints", "input": "", "output": "Hello\r\n", "end": "terminated"},
                  {"input": "ab\u0000\u00ff", "output": {"base64": "AAH/"}, "end": "input-ended",
                   "regs": {"AX": "0x0900", "dl": 65, "Bh": 0}, "limit": {"instructions": 1e6, "output": 0}}]})",
                        ex, error))
        << error;
    EXPECT_EQ(ex.title, "Say hello");
    EXPECT_EQ(ex.text, "Write `Hello`.");
    EXPECT_EQ(ex.starter, "org 100h\n");
    ASSERT_EQ(ex.tests.size(), 2u);
    const ex_test& a = ex.tests[0];
    EXPECT_EQ(a.name, "prints");
    EXPECT_TRUE(a.has_output);
    EXPECT_EQ(a.output, "Hello\r\n");
    EXPECT_EQ(a.end, end_terminated);
    EXPECT_EQ(a.limit.instructions, 10'000'000u);
    EXPECT_EQ(a.limit.output, 1u << 20);
    const ex_test& b = ex.tests[1];
    EXPECT_EQ(b.name, "test 2");
    EXPECT_EQ(b.input, std::string("ab\0\xFF", 4));
    EXPECT_EQ(b.output, std::string("\x00\x01\xFF", 3));
    EXPECT_EQ(b.end, end_input);
    ASSERT_EQ(b.regs.size(), 3u);
    EXPECT_EQ(b.regs[0].code, 0);  // ax
    EXPECT_EQ(b.regs[0].value, 0x900u);
    EXPECT_EQ(b.regs[1].code, 8 + 2);  // dl
    EXPECT_EQ(b.regs[2].code, 8 + 7);  // bh
    EXPECT_EQ(b.limit.instructions, 1'000'000u);
    EXPECT_EQ(b.limit.output, 0u);
    exercise bare;
    ASSERT_TRUE(ex_read(R"({"tests": [{}]})", bare, error));
    EXPECT_FALSE(bare.tests[0].has_output);  // any output passes
    EXPECT_EQ(bare.tests[0].name, "test 1");
    EXPECT_EQ(bare.tests[0].end, end_terminated);
}

TEST(exercise, reads_base64_with_and_without_padding) {
    for (const char* b : {"SGk=", "SGk", "SGVsbG8=", "SGVsbG8", ""}) {
        exercise ex;
        std::string error;
        ASSERT_TRUE(ex_read(std::string("{\"tests\":[{\"input\":{\"base64\":\"") + b + "\"}}]}", ex, error))
            << b << ": " << error;
        const std::string want = std::string(b).substr(0, 3) == "SGk" ? "Hi" : *b ? "Hello" : "";
        EXPECT_EQ(ex.tests[0].input, want) << b;
    }
}

}  // namespace
