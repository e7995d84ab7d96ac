// DOS services: the INT 21h console functions.
#pragma once

#include <cstddef>
#include <cstdint>

// The INT 21h functions tamrel offers, by their number in AH.
enum dos_fn : int {
    dos_exit = 0x00,        // terminate program
    dos_read_echo = 0x01,   // read a key and show it
    dos_put = 0x02,         // write the character in DL
    dos_printer = 0x05,     // printer output: a write fault
    dos_read = 0x08,        // read a key without showing it
    dos_put_string = 0x09,  // write the "$"-terminated string at DX
};

// Whether function ah reads a key.
constexpr bool dos_reads_key(int ah) { return ah == dos_read_echo || ah == dos_read; }
// Whether function ah writes the byte in DL (02h) or the string at DX (09h).
constexpr bool dos_writes_dl(int ah) { return ah == dos_put || ah == dos_put_string; }

// Runs the function in AH; called by interrupt for INT 21h.
void msdos_api();

// A key c (0..255) that read function ah has taken: 01h shows it. Gives
// AX after the read: the key, with AH cleared.
std::uint16_t dos_take_key(int ah, int c);

// The bytes function 09h writes for DX: from program offset DX up to the
// first "$" (or to the end of filebuf); none for DX below 0100h. Gives
// their number and sets p to the first.
std::size_t dos_string(unsigned dx, const std::uint8_t*& p);
