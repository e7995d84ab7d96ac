// The opcode table: one row per opcode byte, saying how tamrel takes each
// instruction it runs: its length, operands, effect beyond the registers,
// the registers it writes, and NASM's mnemonic.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "machine/machine.h"

// How the bytes after the opcode read, and the order NASM writes the operands in.
enum op_form : std::uint8_t {
    form_none,       // unsupported: nothing after the opcode is read
    form_bare,       // no operand: nop, int3
    form_acc_lo,     // AX and the register in the opcode's low bits: xchg ax,r16
    form_lo_imm,     // the register in the opcode's low bits, an immediate of its width: mov r,imm
    form_acc_moffs,  // AX and a direct address: mov ax,[addr16]
    form_rm_reg,     // ModRM, the r/m operand first: mov r/m,r
    form_reg_rm,     // ModRM, the reg operand first: xchg r16,r/m16 and mov r16,r/m16
    form_imm8,       // a byte: int imm8
    form_rel8,       // a signed byte, the jump from the next instruction: jmp short rel8
};

// What an instruction does beyond the registers. A line and an INT 21h
// call start a new epoch of the loop guard; each of these ends a path of
// the translating engine, but an INT with a vector that does nothing.
enum op_event : std::uint8_t {
    event_none,  // only the registers change
    event_line,  // prints a line (MOV_AX_P, MOV_X_P)
    event_int,   // INT imm8: 21h calls DOS, 3 and 20h end the run, any other vector does nothing
    event_end,   // ends the run: INT 3
};

// The registers an instruction writes (an interrupt's service writes its own).
enum op_sets : std::uint8_t {
    sets_none,
    sets_lo,          // the register in the opcode's low bits
    sets_acc_lo,      // AX and the register in the opcode's low bits: an exchange
    sets_acc,         // AX
    sets_rm,          // the r/m register of a register form (mod 11); a memory form nothing
    sets_rm_reg,      // the r/m and reg registers of a register form; a memory form nothing
    sets_reg_direct,  // the reg register when r/m is a direct address (mod 00, rm 110), else nothing
};

struct op_row {
    const char* name;  // NASM's mnemonic; nullptr: unsupported
    std::uint8_t len;  // the bytes tamrel takes; 0: unsupported (parse gives 0)
    op_form form;
    bool wide;  // word operands, else byte
    op_event event;
    op_sets sets;
};

// The rows the guard's and the engine's questions, the disassembler, the
// trace's notes, the listing and the debugger read. parse (x86.h) and the
// engine's block walk follow it in walks of their own, held to it by
// tests/ops_test.cpp.
constexpr std::array<op_row, 256> make_opcodes() {
    // Every byte unsupported, but these:
    std::array<op_row, 256> t{};
    t[0x87] = {"xchg", 2, form_reg_rm, true, event_none, sets_rm_reg};  // XCHG r16, r/m16
    t[0x88] = {"mov", 2, form_rm_reg, false, event_none, sets_rm};      // MOV r/m8, r8
    t[0x89] = {"mov", 2, form_rm_reg, true, event_none, sets_rm};       // MOV r/m16, r16
    // MOV r16, [addr16]: tamrel takes 4 bytes whatever the ModRM byte says
    t[0x8B] = {"mov", 4, form_reg_rm, true, event_line, sets_reg_direct};
    t[0x90] = {"nop", 1, form_bare, false, event_none, sets_none};  // NOP
    for (unsigned op = 0x91; op <= 0x93; ++op)
        t[op] = {"xchg", 1, form_acc_lo, true, event_none, sets_acc_lo};  // XCHG AX, CX/DX/BX
    t[0xA1] = {"mov", 3, form_acc_moffs, true, event_line, sets_acc};     // MOV AX, [addr16]
    for (unsigned op = 0xB0; op <= 0xB7; ++op)
        t[op] = {"mov", 2, form_lo_imm, false, event_none, sets_lo};  // MOV r8, imm8
    for (unsigned op = 0xB8; op <= 0xBB; ++op)
        t[op] = {"mov", 3, form_lo_imm, true, event_none, sets_lo};  // MOV r16, imm16
    t[0xCC] = {"int3", 1, form_bare, false, event_end, sets_none};   // INT 3
    t[0xCD] = {"int", 2, form_imm8, false, event_int, sets_none};    // INT imm8
    t[0xEB] = {"jmp", 2, form_rel8, false, event_none, sets_none};   // JMP short rel8
    return t;
}

inline constexpr std::array<op_row, 256> opcodes = make_opcodes();

// The interrupt vector that calls DOS.
constexpr int dos_vector = 0x21;

// The opcode of INT imm8: the one row whose event is event_int.
constexpr int int_op = [] {
    int op = -1, rows = 0;
    for (int i = 0; i < 256; ++i)
        if (opcodes[static_cast<unsigned>(i)].event == event_int) {
            op = i;
            ++rows;
        }
    return rows == 1 ? op : -1;
}();

// The longest instruction tamrel takes.
constexpr int op_len_max = [] {
    int n = 0;
    for (const op_row& r : opcodes) n = r.len > n ? r.len : n;
    return n;
}();

// The word registers (bit r for register r; a byte register counts as its
// word) that the instruction with opcode op and next byte x writes.
constexpr unsigned op_writes(int op, int x) {
    const op_row& r = opcodes[static_cast<unsigned>(op) & 0xFF];
    const int code = r.wide ? 7 : 3;  // a byte register's word: its code's low two bits
    const unsigned lo = 1u << (op & code), rm = 1u << (x & code), mreg = 1u << (x >> 3 & code);
    const bool regform = x >= 0xC0;
    switch (r.sets) {
    case sets_none: return 0;
    case sets_lo: return lo;
    case sets_acc_lo: return 1u << AX | lo;
    case sets_acc: return 1u << AX;
    case sets_rm: return regform ? rm : 0;
    case sets_rm_reg: return regform ? rm | mreg : 0;
    case sets_reg_direct: return (x & 0xC7) == 0x06 ? mreg : 0;
    }
    return 0;
}

static_assert(opcodes[0x8B].len == 4 && opcodes[0x89].len == 2 && opcodes[0xBB].len == 3);
static_assert(opcodes[0xA1].len == 3 && opcodes[0xCD].len == 2 && opcodes[0xEB].len == 2);
static_assert(opcodes[0xBC].len == 0 && opcodes[0x94].len == 0 && opcodes[0x00].len == 0);
static_assert(opcodes[0xBC].name == nullptr && opcodes[0x8A].form == form_none);
static_assert(std::string_view(opcodes[0xCC].name) == "int3" && std::string_view(opcodes[0x87].name) == "xchg");
static_assert(opcodes[0xA1].event == event_line && opcodes[0x8B].event == event_line);
static_assert(opcodes[0xCD].event == event_int && opcodes[0xCC].event == event_end);
static_assert(opcodes[0x89].event == event_none && opcodes[0xEB].event == event_none);
static_assert(op_len_max == 4 && int_op == 0xCD);
static_assert(op_writes(0x89, 0xD8) == 1u << AX);                                    // 89 D8: AX := BX
static_assert(op_writes(0x88, 0xC4) == 1u << AX);                                    // 88 C4: AH := AL
static_assert(op_writes(0x88, 0xFE) == 1u << DX);                                    // 88 FE: DH := BH
static_assert(op_writes(0x87, 0xD3) == (1u << DX | 1u << BX));                       // 87 D3: XCHG DX, BX
static_assert(op_writes(0x89, 0x07) == 0 && op_writes(0x87, 0x0E) == 0);             // memory forms: nothing
static_assert(op_writes(0x8B, 0x0E) == 1u << CX);                                    // 8B 0E: CX := [addr16]
static_assert(op_writes(0x8B, 0x0F) == 0 && op_writes(0x8B, 0xC8) == 0);             // 8B other than direct: nothing
static_assert(op_writes(0xB4, 0x09) == 1u << AX && op_writes(0xBB, 0) == 1u << BX);  // AH; BX
static_assert(op_writes(0x92, 0) == (1u << AX | 1u << DX) && op_writes(0xA1, 0) == 1u << AX);
static_assert(op_writes(0xCD, 0x21) == 0 && op_writes(0x90, 0) == 0 && op_writes(0xEB, 0) == 0);
