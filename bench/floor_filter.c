/* The filter floor: copies standard input to standard output with getchar
   and putchar up to a 00h byte, as keyloop.com does. */
#include <stdio.h>

int main(void) {
    int c;
    while ((c = getchar()) != EOF && c != 0) putchar(c);
    return 0;
}
