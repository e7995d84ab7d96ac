// The reference engine: the scan loop, one instruction per pass, and the
// illegal-instruction report that both engines write.
#include "engine/engine.h"
#include "machine/end.h"
#include "machine/x86.h"

void illegal(int pos) {
    end_cause(term_illegal);
    unknown();
    // A position outside the buffer prints as it is, signed.
    if (pos < 0)
        end_say(" OF: -0x%04x\n", static_cast<unsigned>(-pos));
    else
        end_say(" OF: 0x%04x\n", static_cast<unsigned>(pos));
    end_say(" OP: 0x%02x\n", static_cast<unsigned>(fetch(pos)));
}

void scan(int size) {
    int pos = 0;
    scan_hooks none;
    if (scan_until(pos, size, none) == scan_bad) illegal(pos);
}
