// The 8086 interpreter: reg, filebuf, the dispatcher parse, the software
// interrupts and the register forms of 87, 88 and 89.
#include "x86.h"

#include <algorithm>

#include "console.h"
#include "dos.h"
#include "end.h"

std::array<std::uint16_t, 8> reg;
std::array<std::uint8_t, 0x10000> filebuf;

std::array<std::uint32_t, 0x10000 + 2 * seen_bias> seen;
std::uint32_t epoch = 1;

void tick() {
    if (++epoch == 0) {  // after 2^32 epochs: start over so no old mark matches
        seen.fill(0);
        epoch = 1;
    }
}

void endless(int pos) {
    con_printf("tamrel: [endless loop]@%04x", static_cast<unsigned>(pos));
    how_ended = {term_endless, pos, 0};
    end(term_quiet);
}

void x86_reset() {
    reg.fill(0);
    filebuf.fill(0);
    seen.fill(0);
    epoch = 1;
}

// The register pair that a ModRM byte of 87, 88 or 89 names. Only the
// register forms (mod 11, C0..FF) act: dst from rm, src from reg. Every
// memory form is {0, 0}, a move of a register into itself, which changes
// nothing, exactly like the same-register values on the diagonal.
struct regpair {
    std::uint8_t dst, src;
};

constexpr std::array<regpair, 256> make_modrm() {
    std::array<regpair, 256> t{};
    for (unsigned m = 0xC0; m <= 0xFF; ++m)
        t[m] = {static_cast<std::uint8_t>(m & 7), static_cast<std::uint8_t>(m >> 3 & 7)};
    return t;
}

constexpr std::array<regpair, 256> modrm = make_modrm();

static_assert(modrm[0xD8].dst == AX && modrm[0xD8].src == BX);  // 89 D8: AX := BX
static_assert(modrm[0xC1].dst == CX && modrm[0xC1].src == AX);  // 89 C1: CX := AX
static_assert(modrm[0xC4].dst == AH && modrm[0xC4].src == AL);  // 88 C4: AH := AL
static_assert(modrm[0xFE].dst == DH && modrm[0xFE].src == BH);  // 88 FE: DH := BH
static_assert(modrm[0xC0].dst == modrm[0xC0].src);              // no change
static_assert(modrm[0x07].dst == modrm[0x07].src);              // memory form: no change
static_assert(modrm[0xBF].dst == modrm[0xBF].src);              // memory form: no change

void movxx(int m) {  // MOV r/m16, r16
    const regpair p = modrm[static_cast<unsigned>(m) & 0xFF];
    reg[p.dst] = reg[p.src];
}

void xchgx(int m) {  // XCHG r16, r/m16
    const regpair p = modrm[static_cast<unsigned>(m) & 0xFF];
    xchg(reg[p.src], reg[p.dst]);
}

void movlh(int m) {  // MOV r/m8, r8
    const regpair p = modrm[static_cast<unsigned>(m) & 0xFF];
    setb(p.dst, getb(p.src));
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
        con_printf("tamrel: [breakpoint]@int3");
        how_ended = {term_int3, 0, 0};
        end(term_quiet);
    case 0x20: end(term_normal);  // program terminate
    case 0x21:                    // DOS function call
        msdos_api();
        tick();
        break;
    default: break;
    }
    return 2;
}

// Tamrel(仮)CPUは不正命令を検出しました。 — "the CPU has detected an
// illegal instruction", in CP932.
void unknown() {
    con_text(
        "Tamrel(\x89\xBC)CPU\x82\xCD\x95\x73\x90\xB3\x96\xBD\x97\xDF\x82\xF0"
        "\x8C\x9F\x8F\x6F\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42");
    con_putc('\n');
}

int parse(int pos) {
    const int op = fetch(pos);
    switch (op) {
    case 0x87: xchgx(fetch(pos + 1)); return 2;  // XCHG r16, r/m16
    case 0x88: movlh(fetch(pos + 1)); return 2;  // MOV r/m8, r8
    case 0x89: movxx(fetch(pos + 1)); return 2;  // MOV r/m16, r16
    case 0x8B: {                                 // MOV r16, [addr16] — r16 := operand
        const std::uint16_t v = address(pos + 2);
        movp(fetch(pos + 1), v);
        con_printf("MOV_X_P: %04x\n", static_cast<unsigned>(v));
        tick();
        return 4;
    }
    case 0x90: return 1;  // NOP
    case 0x91:            // XCHG AX, CX
    case 0x92:            // XCHG AX, DX
    case 0x93:            // XCHG AX, BX
        xchg(reg[AX], reg[static_cast<unsigned>(op & 7)]);
        return 1;
    case 0xA1:  // MOV AX, [addr16] — AX := operand
        reg[AX] = address(pos + 1);
        con_printf("MOV_AX_P: %04x\n", static_cast<unsigned>(reg[AX]));
        tick();
        return 3;
    case 0xB0:  // MOV AL, imm8
    case 0xB1:  // MOV CL, imm8
    case 0xB2:  // MOV DL, imm8
    case 0xB3:  // MOV BL, imm8
    case 0xB4:  // MOV AH, imm8
    case 0xB5:  // MOV CH, imm8
    case 0xB6:  // MOV DH, imm8
    case 0xB7:  // MOV BH, imm8
        setb(op & 7, fetch(pos + 1));
        return 2;
    case 0xB8:  // MOV AX, imm16
    case 0xB9:  // MOV CX, imm16
    case 0xBA:  // MOV DX, imm16
    case 0xBB:  // MOV BX, imm16
        reg[static_cast<unsigned>(op & 7)] = address(pos + 1);
        return 3;
    case 0xCC: interrupt(0x03); return 2;         // INT 3 — breakpoint, never returns
    case 0xCD: return interrupt(fetch(pos + 1));  // INT imm8
    case 0xEB: {                                  // JMP short rel8
        const int step = 2 + static_cast<std::int8_t>(fetch(pos + 1));
        if (step == 0) endless(pos);  // EB FE jumps to itself for ever
        return step;
    }
    default: return 0;  // unsupported
    }
}
