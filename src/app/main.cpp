// tamrel: runs a 16-bit MS-DOS COM program in the terminal.
#include "app/tamrel.h"
#include "console/console.h"

int main(int argc, char** argv) {
    con_hold();  // before anything else: no signal may take its default action
    return tamrel(argc, argv);
}
