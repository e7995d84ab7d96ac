// Seams for tests and fuzzing: where output goes and where keys come from.
#pragma once

#include <cstddef>

// Seams for tests and fuzzing: replace where output goes and where keys
// come from. nullptr puts the platform's own back. con_sink gives the sink
// it replaces; con_keys also forgets an earlier end of input.
using con_sink_fn = void (*)(const char* p, std::size_t n);
using con_keys_fn = int (*)();
con_sink_fn con_sink(con_sink_fn fn);
void con_keys(con_keys_fn fn);
// Drops buffered output without writing it (between fuzz runs).
void con_discard();
