/* The pipe floor: writes strloop.com's string (from offset 9 up to the
   "$") with write(2) in a loop until the reader goes away. */
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static char image[65536];

int main(int argc, char** argv) {
    FILE* f = argc > 1 ? fopen(argv[1], "rb") : NULL;
    if (!f) return 1;
    const size_t n = fread(image, 1, sizeof image, f);
    fclose(f);
    const char* s = image + 9;
    const char* dollar = n > 9 ? memchr(s, '$', n - 9) : NULL;
    if (!dollar) return 1;
    const size_t len = (size_t)(dollar - s);
    signal(SIGPIPE, SIG_IGN);
    for (;;) {
        size_t done = 0;
        while (done < len) {
            const ssize_t w = write(1, s + done, len - done);
            if (w <= 0) return 0;
            done += (size_t)w;
        }
    }
}
