/* The start-up floor: a static C program that writes what hello.com
   writes under tamrel, with one write(2), and exits. */
#include <unistd.h>

int main(void) {
    static const char out[] = "Hello\nProgram terminated normally\n";
    return write(1, out, sizeof out - 1) == (ssize_t)(sizeof out - 1) ? 0 : 1;
}
