// Files for the tests: a scratch directory per test process, removed when
// the process ends, and a file's whole text read, written or opened at once.
#pragma once

#include <fcntl.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

// A new empty directory /tmp/tamrel-WHAT-XXXXXX; "" where none can be made.
inline std::string new_dir(const std::string& what) {
    std::string t = "/tmp/tamrel-" + what + "-XXXXXX";
    return mkdtemp(t.data()) ? t : std::string();
}

inline void remove_scratch();

// The scratch directory of this test process, made at first use; images,
// traces and key files go in it, and tamrel runs there, so names stay
// relative. It goes, with all in it, when the process ends (kept where
// TAMREL_KEEP is set, for a look).
inline const std::string& scratch() {
    static const std::string made = new_dir("test");
    static const std::string dir = made.empty() ? "/tmp" : made;
    // Registered once dir is made, so that it runs before dir is destroyed.
    static const bool removed = !made.empty() && !std::getenv("TAMREL_KEEP") && std::atexit(remove_scratch) == 0;
    (void)removed;
    return dir;
}

inline void remove_scratch() {
    std::error_code e;
    std::filesystem::remove_all(scratch(), e);
}

// The path of name in the scratch directory.
inline std::string in_scratch(const std::string& name) { return scratch() + "/" + name; }

// The whole of a file ("" where it cannot be read).
inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Writes text as the whole of a file.
inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// text written to the scratch file name, which is then open for reading
// at its first byte (-1 where it cannot be): keys on a standard input.
inline int open_input(const std::string& name, const std::string& text) {
    write_file(in_scratch(name), text);
    return open(in_scratch(name).c_str(), O_RDONLY);
}
