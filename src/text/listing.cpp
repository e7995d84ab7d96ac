// The debugger's listing: a role per image offset says whether a listed
// line starts there, and whether that line is a whole instruction or one
// byte of an instruction that a jump cut.
#include "text/listing.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "machine/ops.h"
#include "text/disasm.h"

enum : std::uint8_t { inside, whole, cut };

static std::array<std::uint8_t, 0x10000> role;
static int image_size;

static bool listable(int pos) { return static_cast<unsigned>(pos) < role.size(); }

// Lists instructions linearly from pos until a listed start is met again,
// to the image's end (past it, one instruction).
static void redo(int pos) {
    const int stop = pos < image_size ? image_size : pos + 1;
    for (int p = pos; p < stop && listable(p);) {
        const int len = disasm(p).len;
        role[static_cast<unsigned>(p)] = whole;
        for (int i = 1; i < len && listable(p + i); ++i) role[static_cast<unsigned>(p + i)] = inside;
        p += len;
        if (listable(p) && role[static_cast<unsigned>(p)] == whole) break;
    }
}

void list_start(int n) {
    role.fill(inside);
    image_size = n;
    redo(0);
}

bool list_at(int pos) {
    if (!listable(pos) || role[static_cast<unsigned>(pos)] == whole) return false;
    // The instruction that covers pos (at most op_len_max bytes long): its
    // bytes in front of pos are listed as bytes.
    for (int s = pos - 1; s >= 0 && s > pos - op_len_max; --s) {
        if (role[static_cast<unsigned>(s)] == inside) continue;
        if (role[static_cast<unsigned>(s)] == whole && s + disasm(s).len > pos)
            for (int i = s; i < pos; ++i) role[static_cast<unsigned>(i)] = cut;
        break;
    }
    redo(pos);
    return true;
}

int list_next(int pos) {
    for (int p = pos < 0 ? 0 : pos; listable(p); ++p)
        if (role[static_cast<unsigned>(p)] != inside) return p;
    return -1;
}

int list_line(char* out, std::size_t n, int pos) {
    out[0] = '\0';
    if (!listable(pos) || role[static_cast<unsigned>(pos)] == inside) return 0;
    const insn in = role[static_cast<unsigned>(pos)] == cut ? disasm_db(pos) : disasm(pos);
    char l[insn_cols];
    int k = insn_columns(l, pos, &in);
    while (k > 0 && l[k - 1] == ' ') --k;  // the columns' padding
    if (k > static_cast<int>(n) - 1) k = static_cast<int>(n) - 1;
    std::memcpy(out, l, static_cast<std::size_t>(k));
    out[k] = '\0';
    return k;
}
