// Writes the module the editor's highlighting imports (web/editor/nasm.js):
// the 8086's mnemonics, those tamrel runs and those it refuses, from the
// assembler's own words. The page's build runs it once.
#include <cstdio>

#include "asm/words.h"

int main(int argc, char** argv) {
    using namespace assembler;
    if (argc != 2) return 2;
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) return 1;
    std::fputs("// Written by src/asm/mnemonics_js.cpp from src/asm/words.h.\nexport const mnemonics = [", f);
    const char* sep = "";
    for (int i = 0; i < runs_count; ++i, sep = ", ")
        std::fprintf(f, "%s\"%.*s\"", sep, static_cast<int>(keywords[i].name.size()), keywords[i].name.data());
    for (std::string_view w : refused_mnemonics) std::fprintf(f, ", \"%.*s\"", static_cast<int>(w.size()), w.data());
    std::fputs("];\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}
