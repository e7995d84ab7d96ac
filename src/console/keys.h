// Terminal keys as DOS gives them: the escape sequences that xterm-style
// terminals send for keys without a character, and each one's scan code.
#pragma once

// What the bytes that followed an Esc are.
enum : int {
    key_partial = 0,   // the start of a sequence: read on
    key_unknown = -1,  // a whole sequence (or a broken one) that no key here sends
    key_plain = -2,    // no sequence: the Esc was a key, and seq[0] is the next one
};

// Matches seq[0..n), the bytes read after an Esc. Gives the DOS scan code
// (1..255) of a whole sequence in the table, or one of the values above.
int key_scan(const unsigned char* seq, int n);

// One key from a terminal's bytes, as DOS gives it: a lone Esc is 0x1B,
// DEL (what Backspace sends) 0x08; a known sequence gives 0x00 now and its
// scan code in queued; an unknown one (a key no table here has, a
// terminal's reply, a mouse report) is dropped whole and the read goes
// on. first gives the next byte, waiting for it (-1: none will come);
// soon the next byte only if it came with those before it, as a key's
// sequence does (a person cannot type that fast), else -1.
int key_read(int (*first)(), int (*soon)(), int& queued);
