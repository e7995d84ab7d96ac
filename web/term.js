// The terminal: xterm.js at 80x25, the program's bytes decoded in the
// chosen code page, drawn once per animation frame; and the keys as DOS
// gives them to a program.

// Scan codes of the extended keys, by KeyboardEvent.key: each gives two
// reads, 00h and then the scan code (as on the native terminal).
export const scans = {
  ArrowUp: 0x48, ArrowDown: 0x50, ArrowLeft: 0x4b, ArrowRight: 0x4d,
  Home: 0x47, End: 0x4f, PageUp: 0x49, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
  F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41, F8: 0x42,
  F9: 0x43, F10: 0x44, F11: 0x85, F12: 0x86,
};

// Keys that give one code of their own, whatever xterm.js would send.
export const plain = {Enter: 0x0d, Backspace: 0x08, Tab: 0x09, Escape: 0x1b};

// The codes a key event gives to reads (0x100 | scan for an extended
// key), or null when xterm.js's text for it is the key (Alt+key, a text
// from an input method, a key no table has).
export function keyCodes(ev) {
  if (ev.altKey || ev.metaKey) return null;
  if (ev.key in scans) return [0x100 | scans[ev.key]];
  if (ev.key in plain && !ev.ctrlKey) return [plain[ev.key]];
  if (ev.key.length !== 1 && !/^[\ud800-\udbff][\udc00-\udfff]$/.test(ev.key)) return null;
  if (ev.ctrlKey) return /^[a-z]$/i.test(ev.key) ? [ev.key.toUpperCase().charCodeAt(0) - 0x40] : null;
  return Array.from(new TextEncoder().encode(ev.key));
}

// CP437's upper half; its lower half is ASCII (and the controls act).
const cp437 =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»" +
  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
  "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

const cp437chars = Array.from({length: 256}, (_, b) => (b < 0x80 ? String.fromCharCode(b) : cp437[b - 0x80]));

class Cp437Decoder {
  decode(bytes) {
    const parts = new Array(bytes.length);
    for (let i = 0; i < bytes.length; ++i) parts[i] = cp437chars[bytes[i]];
    return parts.join("");
  }
}

function decoder(page) {
  return page === "cp437" ? new Cp437Decoder() : new TextDecoder("shift_jis");
}

const backlog = 1 << 20;  // more than this waiting to be drawn ...
const keep = 1 << 13;     // ... and only the last bytes are drawn
const frame = 1 << 13;    // drawn in one frame at most (a screen is 2,000 cells)

export class Screen {
  constructor(el) {
    this.term = new Terminal({
      cols: 80, rows: 25, convertEol: true, scrollback: 500, cursorBlink: false,
      fontFamily: "monospace", allowProposedApi: false,
    });
    this.term.open(el);
    this.page = "cp932";
    this.reset();
  }

  // A new run: a clear screen and a fresh decoder. The reset goes through
  // xterm.js's write queue (RIS), after what it was given before, which it
  // may not have drawn yet: a reset of its own would come first.
  reset() {
    this.queue = [];
    this.queued = 0;
    this.dec = decoder(this.page);
    this.own = new TextDecoder("shift_jis");
    this.term.write("\x1bc");
  }

  setPage(page) {
    this.page = page;
    this.dec = decoder(page);
  }

  // Bytes of the run, in order; own marks tamrel's own CP932 texts;
  // skipped bytes came before them and are not drawn.
  feed(bytes, own, skipped) {
    this.queue.push({bytes, own});
    this.queued += bytes.length;
    if (skipped || this.queued > backlog) this.drop();
    // A little output with nothing being drawn (a key's echo) is given to
    // xterm.js at once, so it shows in the next frame; the rest waits for
    // a frame of its own.
    if (!this.busy && !this.frame && this.queued <= 256) this.draw();
    else this.schedule();
  }

  // What has waited too long (or follows bytes never sent) is out of
  // sight by the time it could be drawn: only the last bytes stay.
  drop() {
    while (this.queued - this.queue[0].bytes.length >= keep) this.queued -= this.queue.shift().bytes.length;
    const first = this.queue[0];
    const cut = this.queued - keep;
    if (cut > 0) {
      first.bytes = first.bytes.subarray(cut);
      this.queued -= cut;
    }
    this.dec = decoder(this.page);
  }

  schedule() {
    if (this.busy || this.frame || !this.queue.length) return;
    this.frame = requestAnimationFrame(() => this.draw());
  }

  draw() {
    this.frame = 0;
    let text = "";
    let n = 0;
    while (this.queue.length && n < frame) {
      const q = this.queue[0];
      let b = q.bytes;
      if (n + b.length > frame && !q.own) {
        b = q.bytes.subarray(0, frame - n);
        q.bytes = q.bytes.subarray(b.length);
      } else {
        this.queue.shift();
      }
      n += b.length;
      text += q.own ? this.own.decode(b) : this.dec.decode(b, {stream: true});
    }
    this.queued -= n;
    if (!text) return this.schedule();
    this.busy = true;
    this.term.write(text, () => {
      this.busy = false;
      this.schedule();
    });
  }

  // Whether every byte fed so far is on the screen.
  idle() {
    return !this.busy && !this.queue.length;
  }

  // The visible lines, as text.
  lines() {
    const b = this.term.buffer.active;
    const out = [];
    for (let y = 0; y < this.term.rows; ++y) {
      const line = b.getLine(b.viewportY + y);
      out.push(line ? line.translateToString(true) : "");
    }
    return out;
  }
}
