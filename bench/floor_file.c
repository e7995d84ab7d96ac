/* The file floor: writes a new file of the given size, 64 KiB at a time, as
   the trace writes its buffer. The bytes are lines as long as the trace's
   lines, so the file holds what a trace of that size would.

       floor_file PATH BYTES LINE */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buf[1 << 16];

int main(int argc, char** argv) {
    if (argc < 4) return 1;
    long long left = atoll(argv[2]);
    const int line = atoi(argv[3]);
    if (line < 1) return 1;
    for (size_t i = 0; i < sizeof buf; ++i) buf[i] = (i + 1) % (size_t)line ? 'x' : '\n';
    const int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 1;
    while (left > 0) {
        const size_t n = left < (long long)sizeof buf ? (size_t)left : sizeof buf;
        const ssize_t w = write(fd, buf, n);
        if (w <= 0) return 1;
        left -= w;
    }
    return close(fd) != 0;
}
