/* The assembler's floor: reads a file whole and writes it to another, as
   tamrel-asm reads its source and writes its image. */
#include <stdio.h>

int main(int argc, char **argv) {
    static char buf[1 << 20];
    if (argc < 3) return 1;
    FILE *in = fopen(argv[1], "rb"), *out = fopen(argv[2], "wb");
    if (!in || !out) return 1;
    size_t n = fread(buf, 1, sizeof buf, in);
    fwrite(buf, 1, n, out);
    return fclose(out) != 0;
}
