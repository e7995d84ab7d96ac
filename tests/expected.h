// The texts tamrel writes, as the tests expect them byte for byte. Written
// here once, apart from the sources, so a changed message fails a test.
#pragma once

#include <cstdio>
#include <string>

// The message line of the illegal-instruction report, in CP932.
inline const std::string report =
    "Tamrel(\x89\xBC)CPU\x82\xCD\x95s\x90\xB3\x96\xBD\x97\xDF\x82\xF0\x8C\x9F\x8Fo\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B\n";
// The version comes from project() in CMakeLists.txt, as the banner's does.
inline const std::string banner = "\nTamrel(\x89\xBC) ver" TAMREL_VERSION "\n Copyright (c) 2026 the tamrel authors\n";
inline const std::string normal = "\nProgram terminated normally\n";
inline const std::string notfound = "\nFile not found.\n";
inline const std::string sizeover = "\nCOM file size over(64kB).\n";

// The whole illegal-instruction report for a scan position and opcode byte.
inline std::string reported(long pos, int op) {
    char t[64];
    if (pos < 0)
        std::snprintf(t, sizeof t, " OF: -0x%04lx\n OP: 0x%02x\n", -pos, static_cast<unsigned>(op));
    else
        std::snprintf(t, sizeof t, " OF: 0x%04lx\n OP: 0x%02x\n", pos, static_cast<unsigned>(op));
    return report + t;
}
