// tamrel: runs a 16-bit MS-DOS COM program in the terminal.
#include "console/console.h"
#include "app/tamrel.h"

int main(int argc, char** argv) {
    con_hold();  // before anything else: no signal may take its default action
    return tamrel(argc, argv);
}
