// The debugger's listing of the image: the instructions the scan meets from
// offset 0 when no jump moves it, each line as a trace line begins. When
// the scan lands inside a listed instruction, the listing is redone from
// there, so the scan position is always the start of a listed instruction.
#pragma once

#include <cstddef>

// Lists the image of size bytes linearly from offset 0.
void list_start(int size);

// Makes image offset pos the start of a listed instruction: the bytes of
// the instruction it cuts become one db line each, and the listing is
// disassembled anew from pos until it meets a listed start again (or the
// image ends; past the image, one instruction). Gives true when the
// listing changed. A position outside the buffer changes nothing.
bool list_at(int pos);

// The first listed line at pos or after it, or -1 when there is none.
int list_next(int pos);

// The text of the listed line at pos (offset, address, bytes, instruction),
// with its length; 0 and an empty text when no line starts there. n at
// least 80.
int list_line(char* out, std::size_t n, int pos);
