// The driver: loading the COM image, the scan loop and the one way out.
#pragma once

// Termination codes of end.
enum term : int {
    term_quiet = -1,  // the caller has written its own message
    term_notfound = 0,
    term_error = 1,
    term_sizeover = 2,
    term_unparsable = 3,
    term_normal = 4,
    term_version = 5,
};

// Writes a newline and the message of code, flushes, and ends the process
// with status 0. Never returns.
[[noreturn]] void end(int code);

// The last step of end. The product exits the process; a test or fuzz
// harness may replace it with a jump back to itself (it must not return).
using quit_fn = void (*)(int status);
extern quit_fn quit;

// Loads the file at path into filebuf and gives the image size; ends the
// run through end when the file cannot be opened or is too large.
int load(const char* path);

// The illegal-instruction report for the opcode at scan position pos.
void illegal(int pos);

// Runs the image of the given size from offset 0 until the scan reaches the
// image size or meets an unsupported opcode (then writes the report).
void scan(int size);

// The whole program: command line, load, scan. Returns main's result.
int tamrel(int argc, char** argv);
