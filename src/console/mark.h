// The console's state at a moment, for the page's debugger: it goes back
// to a mark and runs again from there.
#pragma once

#include <cstdint>

// A run's console at a moment, for a debugger that goes back and runs
// again from there: the bytes written, and where the keys stood (a key
// file's offset, through sys_tell and sys_seek_to). con_mark flushes
// first; con_back drops what is buffered and takes the keys from the
// mark's place again.
struct con_mark {
    std::uint64_t count;
    std::int64_t keys_at;  // -1: no key file read yet
    int queued;
    bool ended;
};
con_mark con_mark_now();
void con_back(const con_mark& m);
