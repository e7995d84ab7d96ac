// The instruction trace (TAMREL_TRACE=FILE): the reference scan loop again,
// writing one line per instruction to a file of its own.
#pragma once

// Opens path for the trace. When it cannot, writes one line on standard
// error and gives false; nothing has run then.
bool trace_open(const char* path);

// Runs the image as scan does, with the same output, and traces it. When
// the file cannot be written any more, says so once on standard error and
// runs on untraced.
void trace_scan(int size);
