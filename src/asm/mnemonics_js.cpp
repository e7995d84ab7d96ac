// Writes what the page's editor imports from the assembler's own words and
// the help table: `mnemonics_js FILE` the mnemonics (web/editor/nasm.js's:
// those tamrel runs and those it refuses, src/asm/words.h) and the later
// processors' mnemonics and MASM's words it highlights as errors, `mnemonics_js
// --help FILE` the help (src/asm/help.cpp's rows) as a module. And
// `mnemonics_js --readme IN OUT` writes README IN with its three tables of
// what tamrel runs made afresh from the help table (ctest compares;
// `--readme README.md README.md` rewrites them). The page's build runs the
// first two once.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "asm/help.h"
#include "asm/words.h"

namespace {

int mnemonics(std::FILE* f) {
    using namespace assembler;
    std::fputs("// Written by src/asm/mnemonics_js.cpp from src/asm/words.h.\nexport const mnemonics = [", f);
    const char* sep = "";
    for (int i = 0; i < runs_count; ++i, sep = ", ")
        std::fprintf(f, "%s\"%.*s\"", sep, static_cast<int>(keywords[i].name.size()), keywords[i].name.data());
    for (std::string_view w : refused_mnemonics) std::fprintf(f, ", \"%.*s\"", static_cast<int>(w.size()), w.data());
    std::fputs("];\n", f);
    const auto list = [f](const char* name, const auto& words) {
        std::fprintf(f, "export const %s = [", name);
        const char* sep = "";
        for (std::string_view w : words) {
            std::fprintf(f, "%s\"%.*s\"", sep, static_cast<int>(w.size()), w.data());
            sep = ", ";
        }
        std::fputs("];\n", f);
    };
    list("later", later_mnemonics);  // unknown to tamrel-asm: marked as errors
    list("masm", masm_operators);
    list("frame", masm_frame);
    return 0;
}

// A JS string literal of s (UTF-8 kept as it is).
std::string quoted(std::string_view s) {
    std::string q = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + '"';
}

int help(std::FILE* f) {
    std::fputs(
        "// Written by src/asm/mnemonics_js.cpp from src/asm/help.cpp: [table, word, cells].\n"
        "export const help = [\n",
        f);
    for (std::size_t i = 0; i < help_count; ++i) {
        const help_row& r = help_rows[i];
        std::string line = "  [\"" + std::string(1, r.table) + "\", " + quoted(r.word) + ", [";
        for (int c = 0; c < help_columns(r.table); ++c)
            line += (c ? ", " : "") + quoted(r.cells[static_cast<std::size_t>(c)]);
        line += "]],\n";
        std::fputs(line.c_str(), f);
    }
    std::fputs("];\n", f);
    return 0;
}

// A README table: its header line and the rows of the table t.
struct readme_table {
    help_table t;
    const char* header;
};
constexpr readme_table tables[] = {
    {help_opcode, "| opcode | instruction | effect | length |"},
    {help_dos, "| AH | INT 21h function | effect |"},
    {help_nasm, "| NASM | bytes | note |"},
};

// The table's rows, as Markdown: an empty cell is "| |".
std::string rows(help_table t) {
    std::string out;
    for (std::size_t i = 0; i < help_count; ++i) {
        const help_row& r = help_rows[i];
        if (r.table != t) continue;
        for (int c = 0; c < help_columns(t); ++c) {
            const std::string_view cell = r.cells[static_cast<std::size_t>(c)];
            out += cell.empty() ? "| " : "| " + std::string(cell) + " ";
        }
        out += "|\n";
    }
    return out;
}

// README with each table's rows (the lines after its header and its
// |---| line, up to the first line that is no row) made afresh.
int readme(const char* in, const char* out) {
    std::ifstream is(in, std::ios::binary);
    if (!is) return 1;
    std::stringstream ss;
    ss << is.rdbuf();
    const std::string text = ss.str();
    std::string res;
    std::size_t at = 0;
    int found = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + at, end - at);
        res += line;
        at = end;
        for (const readme_table& tb : tables) {
            if (line.substr(0, line.find('\n')) != tb.header) continue;
            ++found;
            end = text.find('\n', at);  // the |---| line
            end = end == std::string::npos ? text.size() : end + 1;
            res.append(text, at, end - at);
            at = end;
            while (at < text.size() && text[at] == '|') {
                end = text.find('\n', at);
                at = end == std::string::npos ? text.size() : end + 1;
            }
            res += rows(tb.t);
        }
    }
    if (found != static_cast<int>(std::size(tables))) {
        std::fprintf(stderr, "mnemonics_js: %s lacks a table's header\n", in);
        return 1;
    }
    std::FILE* f = std::fopen(out, "wb");
    if (!f) return 1;
    std::fwrite(res.data(), 1, res.size(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--readme") == 0) return readme(argv[2], argv[3]);
    const bool helped = argc == 3 && std::strcmp(argv[1], "--help") == 0;
    if (argc != 2 && !helped) return 2;
    std::FILE* f = std::fopen(argv[argc - 1], "w");
    if (!f) return 1;
    const int r = helped ? help(f) : mnemonics(f);
    return std::fclose(f) == 0 ? r : 1;
}
