// The assembler (see asm.h).
#include "asm.h"

bool asm_out::ok() const
{
    for (const asm_diag &d : diags)
        if (d.error)
            return false;
    return true;
}

asm_out assemble(std::string_view text)
{
    (void)text;
    asm_out out;
    out.diags.push_back({1, 1, true, "the assembler is not built yet"});
    return out;
}

std::string asm_source(const std::uint8_t *image, std::size_t size)
{
    (void)image;
    (void)size;
    return "org 100h\n";
}
