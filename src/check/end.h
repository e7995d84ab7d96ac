// How a run ends, as an exercise's test names it: the kinds and their
// names, in a header of their own, so that the page's run can name its
// end without linking the checker.
#pragma once

enum end_kind : int {
    end_terminated,       // INT 20h or function 00h
    end_breakpoint,       // INT 3
    end_illegal,          // an opcode tamrel does not run
    end_endless,          // the loop guard, or a jump to itself
    end_image,            // the scan reached the image size
    end_input,            // a key read after the end of the test's input
    end_limit,            // the test's instruction or output limit
    end_kinds,            // the ends a test may name are those above
    end_asm = end_kinds,  // the source does not assemble: nothing run
    end_notcom,           // the file is no COM image (over 65,535 bytes)
    end_unreadable,       // the file cannot be read
};

// "terminated", "image-end", ...: the names of the file format, by kind.
inline constexpr const char* end_names[] = {"terminated",  "breakpoint", "illegal",   "endless", "image-end",
                                            "input-ended", "limit",      "asm-error", "not-com", "unreadable"};
static_assert(sizeof end_names / sizeof end_names[0] == end_unreadable + 1, "a name for every end");

constexpr const char* end_name(int kind) { return kind >= 0 && kind <= end_unreadable ? end_names[kind] : "?"; }
