// The 8086 interpreter's out-of-line parts: reg, filebuf, the loop guard,
// the software interrupts and the loads that print a line.
#include "machine/x86.h"

#include <algorithm>

#include "console/console.h"
#include "machine/dos.h"
#include "machine/end.h"

std::array<std::uint16_t, 8> reg;
std::array<std::uint8_t, 0x10000> filebuf;

std::array<std::uint16_t, 0x10000 + 2 * seen_bias> seen;
std::uint32_t epoch = 1;

void new_epoch() {
    if (static_cast<std::uint16_t>(++epoch) == 0) {  // every 2^16 epochs: no old mark may match
        seen.fill(0);
        ++epoch;
    }
}

void endless(int pos) {
    end_cause(term_endless);
    end_say("tamrel: [endless loop]@%04x", static_cast<unsigned>(pos));
    end(term_quiet);
}

event_stop stopper;

bool stop_here(bool read) {
    event_stop& s = stopper;
    if (read && !con_ended()) {
        s.events = 0;
        return s.hit = s.live = ++s.passed == s.reads;
    }
    return s.hit = ++s.events > s.budget;
}
// Each event below ends with its new epoch and the stop's test written
// out in place: one helper for the three moved the bare plain path's loop
// and cost it 2 to 4% on programs that call DOS every few instructions.

void x86_reset() {
    stopper = {};
    reg.fill(0);
    filebuf.fill(0);
    seen.fill(0);
    epoch = 1;
}

// 8B with a direct-address ModRM: MOV r16, [addr16], where the address
// operand itself is the value. Other ModRM values set nothing.
static void movp(int m, std::uint16_t v) {
    switch (m) {
    case 0x06: reg[AX] = v; break;  // MOV AX, [addr16]
    case 0x0E: reg[CX] = v; break;  // MOV CX, [addr16]
    case 0x16: reg[DX] = v; break;  // MOV DX, [addr16]
    case 0x1E: reg[BX] = v; break;  // MOV BX, [addr16]
    case 0x26: reg[SP] = v; break;  // MOV SP, [addr16]
    case 0x2E: reg[BP] = v; break;  // MOV BP, [addr16]
    case 0x36: reg[SI] = v; break;  // MOV SI, [addr16]
    case 0x3E: reg[DI] = v; break;  // MOV DI, [addr16]
    default: break;
    }
}

int interrupt(int vec) {
    switch (vec) {
    case 0x03:  // breakpoint
        end_cause(term_int3);
        end_say("tamrel: [breakpoint]@int3");
        end(term_quiet);
    case 0x20: end(term_normal);  // program terminate
    case 0x21: {                  // DOS function call
        const bool read = dos_reads_key(reg[AX] >> 8);
        msdos_api();
        new_epoch();
        if (stopper.armed && stop_here(read)) return 0;
        break;
    }
    default: break;
    }
    return 2;
}

// Tamrel(仮)CPUは不正命令を検出しました。 — "the CPU has detected an
// illegal instruction", in CP932.
void unknown() {
    end_say_text(
        "Tamrel(\x89\xBC)CPU\x82\xCD\x95\x73\x90\xB3\x96\xBD\x97\xDF\x82\xF0"
        "\x8C\x9F\x8F\x6F\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42");
    end_say("\n");
}

int mov_x_p(int pos) {
    const std::uint16_t v = address(pos + 2);
    movp(fetch(pos + 1), v);
    con_printf("MOV_X_P: %04x\n", static_cast<unsigned>(v));
    new_epoch();
    return stopper.armed && stop_here(false) ? 0 : 4;
}

int mov_ax_p(int pos) {
    reg[AX] = address(pos + 1);
    con_printf("MOV_AX_P: %04x\n", static_cast<unsigned>(reg[AX]));
    new_epoch();
    return stopper.armed && stop_here(false) ? 0 : 3;
}
