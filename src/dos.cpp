// DOS services: the INT 21h console functions that tamrel offers.
#include "dos.h"

#include <cstring>

#include "console.h"
#include "end.h"
#include "machine.h"

// Keys read by 01h and 08h land in AX with AH cleared; a failed read
// (-1) changes nothing.
static void key(int c) {
    if (c >= 0) reg[AX] = static_cast<std::uint16_t>(c & 0xFF);
}

std::size_t dos_string(unsigned dx, const std::uint8_t*& p) {
    p = filebuf.data();
    if (dx < 0x100) return 0;
    p += dx - 0x100;
    const std::size_t room = filebuf.size() - (dx - 0x100);
    const void* dollar = std::memchr(p, '$', room);
    return dollar ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(dollar) - p) : room;
}

// Write string: the bytes from program offset DX up to the first "$".
// A string that would start in front of the image writes nothing; one with
// no "$" before the end of filebuf is written up to that end.
static void string() {
    const std::uint8_t* p;
    const std::size_t n = dos_string(reg[DX], p);
    con_write(reinterpret_cast<const char*>(p), n);
}

void msdos_api() {
    con_poll();  // a program that calls DOS but writes nothing still gets its output out
    const int ah = reg[AX] >> 8;
    switch (ah) {
    case 0x00: end(term_normal);                                         // terminate program
    case 0x01: key(con_getche()); break;                                 // read key with echo
    case 0x02: con_putc(reg[DX] & 0xFF); break;                          // write character DL
    case 0x05: con_puts("Write fault error writing device PRN"); break;  // printer output
    case 0x08: key(con_getch()); break;                                  // read key without echo
    case 0x09: string(); break;                                          // write $-terminated string at DX
    default: break;
    }
}
