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
// sequence does (a person cannot type that fast), else -1. A template, so
// that a platform's first and soon are direct calls (the page's key wait
// unwinds the run through them).
template <class First, class Soon>
int key_read(First first, Soon soon, int& queued) {
    static int ahead = -1;  // a byte read after an Esc that is a key of its own
    for (;;) {
        int c = ahead;
        ahead = -1;
        if (c < 0) c = first();
        if (c != 0x1B) return c == 0x7F ? 0x08 : c;  // Backspace as DOS gives it
        unsigned char s[32];
        int n = 0, k = key_partial;
        while (k == key_partial && n < static_cast<int>(sizeof s)) {
            const int b = soon();
            if (b < 0) break;
            s[n++] = static_cast<unsigned char>(b);
            k = key_scan(s, n);
        }
        if (n == 0) return 0x1B;
        if (k == key_plain || (k == key_partial && n == 1)) {  // Esc, then a key (as Alt+key sends)
            ahead = s[0];
            return 0x1B;
        }
        if (k > 0) {
            queued = k;
            return 0x00;
        }
    }
}
