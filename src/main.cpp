// tamrel: runs a 16-bit MS-DOS COM program in the terminal.
#include "tamrel.h"

int main(int argc, char** argv) { return tamrel(argc, argv); }
