// DOS services: the INT 21h console functions that tamrel offers.
#include "machine/dos.h"

#include <cstring>

#include "console/console.h"
#include "machine/end.h"
#include "machine/machine.h"

std::uint16_t dos_take_key(int ah, int c) {
    if (ah == dos_read_echo) con_echo(c);
    return static_cast<std::uint16_t>(c & 0xFF);
}

// 01h and 08h: a failed read (-1) changes nothing.
static void key(int ah) {
    if (const int c = con_getch(); c >= 0) reg[AX] = dos_take_key(ah, c);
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
    con_write_kept(reinterpret_cast<const char*>(p), n);
}

void msdos_api() {
    con_poll();  // a program that calls DOS but writes nothing still gets its output out
    const int ah = reg[AX] >> 8;
    switch (ah) {
    case dos_exit: end(term_normal);
    case dos_read_echo:
    case dos_read: key(ah); break;
    case dos_put: con_putc(reg[DX] & 0xFF); break;
    case dos_printer: con_puts("Write fault error writing device PRN"); break;
    case dos_put_string: string(); break;
    default: break;
    }
}
