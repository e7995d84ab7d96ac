// The driver: the command line, loading the COM image, choosing the engine.
#pragma once

// Loads the file at path into filebuf and gives the image size; ends the
// run through end when the file cannot be opened or is too large.
int load(const char* path);

// The whole program: command line, load, run. Returns main's result.
int tamrel(int argc, char** argv);
