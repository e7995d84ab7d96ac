// What the web console gives the page's debugger (src/web/debugger.cpp):
// the output muted while it runs again, and the keys a run has taken.
#pragma once

#include <cstddef>

// A debugger running again to a point it has been at: its output was
// written then.
extern bool web_mute;

// The keys a debug run has taken so far; a step back takes the ones past
// n again before any new key.
std::size_t web_keys_taken();
void web_keys_back(std::size_t n);
