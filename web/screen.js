// The screen: xterm.js at 80x25, the program's bytes decoded in the
// chosen code page, passed through a filter of our own, and drawn once per
// animation frame; and the bytes a terminal sends for the on-screen keys.

import "./protocol.js";

const whose = globalThis.tamrelProtocol.own;

// What an xterm sends for the on-screen keys (the run reads them as tamrel
// reads a terminal's, src/console/keys.cpp).
export const sends = {
  Escape: "\x1b", Tab: "\t", ArrowUp: "\x1b[A", ArrowDown: "\x1b[B", ArrowRight: "\x1b[C", ArrowLeft: "\x1b[D",
  F1: "\x1bOP", F2: "\x1bOQ", F3: "\x1bOR", F4: "\x1bOS", F5: "\x1b[15~", F6: "\x1b[17~", F7: "\x1b[18~",
  F8: "\x1b[19~", F9: "\x1b[20~", F10: "\x1b[21~",
};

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
  return page === "cp932" ? new TextDecoder("shift_jis") : new Cp437Decoder();
}

// ------------------------------------------------------------ the filter
// A program's output is untrusted. Before xterm.js sees it, this filter
// lets through only the controls and sequences listed here, with their
// counts clamped to what the screen can show, and drops the rest whole:
// every sequence that makes the terminal answer (DSR, DA, DECRQM, window
// reports, the OSC and DCS strings: colour queries, links, titles), the
// modes that make it report (mouse, focus, bracketed paste) or hold its
// frames (synchronized output), and every other it does not know. It keeps
// no more than one short sequence, so nothing a program writes can make it
// or xterm.js grow. It also prices what it lets through in cells touched,
// so a frame draws a bounded amount of work however the bytes are made.
const GROUND = 0, ESC = 1, ESCI = 2, CSI = 3, STR = 4, STRESC = 5;
const maxSeq = 64;  // a longer sequence is dropped whole
const passC0 = new Set([0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f]);  // BEL BS HT LF VT FF CR SO SI
const privateModes = new Set([1, 5, 6, 7, 12, 25, 45, 47, 66, 1047, 1048, 1049]);
const modes = new Set([4, 20]);
const max31 = 0x7fffffff;

export class Filter {
  constructor(cols, rows) {
    this.cols = cols;
    this.rows = rows;
    this.reset();
  }

  reset() {
    this.state = GROUND;
    this.seq = "";
  }

  // Gives the text to draw for s, and its price.
  feed(s) {
    let out = "";
    let cost = 0;
    let run = 0;  // where the printable run being read began
    for (let i = 0; i < s.length; ++i) {
      const c = s.charCodeAt(i);
      switch (this.state) {
      case GROUND:
        if (c >= 0x20 && c !== 0x7f && (c < 0x80 || c >= 0xa0)) continue;
        if (i > run) {
          out += s.slice(run, i);
          cost += i - run;
        }
        run = i + 1;
        if (c === 0x1b) this.state = ESC;
        else if (passC0.has(c)) out += s[i];
        else if (c === 0x9b) [this.state, this.seq] = [CSI, ""];  // the 8-bit forms, as xterm.js reads them
        else if (c === 0x90 || c === 0x98 || c === 0x9d || c === 0x9e || c === 0x9f) this.state = STR;
        break;
      case ESC:
        run = i + 1;
        this.state = GROUND;
        if (c === 0x5b) [this.state, this.seq] = [CSI, ""];
        else if (c === 0x5d || c === 0x50 || c === 0x58 || c === 0x5e || c === 0x5f) this.state = STR;
        else if (c >= 0x20 && c <= 0x2f) [this.state, this.seq] = [ESCI, s[i]];
        else if ("78DEHM=>".includes(s[i])) [out, cost] = [out + "\x1b" + s[i], cost + this.cols];
        else if (c === 0x63) [out, cost] = [out + "\x1bc", cost + 16 * this.cols * this.rows];  // RIS
        else if (c === 0x1b || (c < 0x20 && c !== 0x18 && c !== 0x1a)) this.state = ESC;
        break;
      case ESCI:
        run = i + 1;
        if (c >= 0x20 && c <= 0x2f && this.seq.length < 4) {
          this.seq += s[i];
        } else if (c >= 0x30 && c <= 0x7e) {
          this.state = GROUND;
          if (this.seq.length === 1 && "()*+-./".includes(this.seq)) out += "\x1b" + this.seq + s[i];  // charsets
          else if (this.seq === "#" && s[i] === "8") [out, cost] = [out + "\x1b#8", cost + this.cols * this.rows];
        } else {
          this.state = c === 0x1b ? ESC : GROUND;
        }
        break;
      case CSI:
        run = i + 1;
        if (c >= 0x20 && c <= 0x3f) {
          if (this.seq.length <= maxSeq) this.seq += s[i];
        } else if (c >= 0x40 && c <= 0x7e) {
          this.state = GROUND;
          const r = this.csi(this.seq, s[i]);
          if (r) [out, cost] = [out + r[0], cost + r[1]];
        } else if (c === 0x1b) {
          this.state = ESC;
        } else if (c === 0x18 || c === 0x1a || c >= 0x7f) {
          this.state = GROUND;
        } else if (passC0.has(c)) {
          out += s[i];  // a control inside a sequence acts at once, as in xterm
        }
        break;
      case STR:  // skipped to its end: BEL, ST (Esc \ or 9Ch), CAN or SUB
        run = i + 1;
        if (c === 0x07 || c === 0x18 || c === 0x1a || c === 0x9c) this.state = GROUND;
        else if (c === 0x1b) this.state = STRESC;
        break;
      case STRESC:
        run = i + 1;
        this.state = GROUND;
        if (c !== 0x5c) [this.state, i] = [ESC, i - 1];  // the Esc begins a sequence
        break;
      }
    }
    if (this.state === GROUND && run < s.length) {
      out += s.slice(run);
      cost += s.length - run;
    }
    return {text: out, cost};
  }

  // A whole CSI sequence: the text to draw for it and its price, or null
  // to drop it.
  csi(seq, final) {
    if (seq.length > maxSeq) return null;
    const m = /^([<=>?]?)([0-9;:]*)([ -/]?)$/.exec(seq);
    if (!m) return null;
    const [, prefix, params, inter] = m;
    const key = prefix + inter + final;
    const {cols, rows} = this;
    if (key === "m") return [`\x1b[${params}m`, 1];  // SGR: colours and attributes
    if (params.includes(":")) return null;
    // As xterm.js reads them: an empty parameter is the default, a value at most 2^31 - 1.
    const nums = params === "" ? [] : params.split(";").map((p) => (p === "" ? -1 : p.length > 10 ? max31 : Math.min(Number(p), max31)));
    const one = (max) => Math.min(nums.length && nums[0] > 0 ? nums[0] : 1, max);
    const text = (...ps) => `\x1b[${prefix}${ps.map((p) => (p < 0 ? "" : String(p))).join(";")}${inter}${final}`;
    switch (key) {
    case "@": case "P": case "X":  // insert, delete, erase characters
      return [text(one(cols)), cols];
    case "I": case "Z":  // tabs forward, back
      return [text(one(cols)), cols];
    case "L": case "M":  // insert, delete lines
      return [text(one(rows)), cols * rows];
    case "S": case "T":  // scroll up, down (T with more is a mouse report's)
      return nums.length > 1 ? null : [text(one(rows)), cols * rows];
    case " @": case " A": case "'}": case "'~":  // shift left, right; insert, delete columns
      return [text(one(cols)), cols * rows];
    case "b": {  // REP: past a screenful, the same screen and cursor with fewer
      let n = one(Infinity);
      if (n > cols * rows) n = cols * rows + (n % cols);
      return [text(n), n];
    }
    case "A": case "B": case "C": case "D": case "E": case "F": case "G": case "`": case "a": case "d": case "e":
    case "H": case "f": case "r":  // cursor moves, scroll region
      return [text(...nums.slice(0, 2).map((v) => Math.min(v, 9999))), 1];
    case "J": case "?J":  // erase in display
      return nums.length <= 1 ? [text(...nums), cols * rows] : null;
    case "K": case "?K":  // erase in line
      return nums.length <= 1 ? [text(...nums), cols] : null;
    case "g":  // clear tab stops
      return nums.length <= 1 ? [text(...nums), cols] : null;
    case "h": case "l": case "?h": case "?l": {
      const allowed = nums.filter((v) => (prefix ? privateModes : modes).has(v));
      return allowed.length ? [text(...allowed), cols * rows] : null;
    }
    case "s": case "u": case " q": case "!p":  // save, restore cursor; cursor style; soft reset
      return nums.length <= 1 ? [text(...nums.map((v) => Math.min(v, 9))), cols] : null;
    default:
      return null;
    }
  }
}

// ------------------------------------------------------------ the screen
const backlog = 1 << 20;  // more than this waiting to be drawn ...
const keep = 1 << 13;     // ... and only the last bytes are drawn
const frame = 1 << 13;    // bytes drawn in one frame at most (a screen is 2,000 cells) ...
const price = 1 << 16;    // ... and cells touched, about
const slice = 256;        // bytes filtered at a time, to stop near that price
const readerMax = 2000;   // characters the live region says at once, at most ...
const readerLines = 10;   // ... and lines

const themes = {
  dark: {background: "#000000", foreground: "#d0d0d0", cursor: "#d0d0d0"},
  light: {background: "#fdfdf8", foreground: "#202020", cursor: "#202020", cursorAccent: "#fdfdf8",
          selectionBackground: "#b8d0f0", white: "#6a6a6a", brightWhite: "#303030", yellow: "#8a6d00",
          brightYellow: "#9a7800"},
};

export class Screen {
  constructor(el) {
    // The system's colours, unless the page's theme control chose (panes.js).
    const light = matchMedia("(prefers-color-scheme: light)");
    const looks = () => {
      const chosen = document.documentElement.dataset.theme;
      return (chosen ? chosen === "light" : light.matches) ? themes.light : themes.dark;
    };
    this.xterm = new Terminal({
      cols: 80, rows: 25, convertEol: true, scrollback: 500, cursorBlink: false,
      fontFamily: "monospace, tamrel-ja", allowProposedApi: false,
      theme: looks(),
      linkHandler: {activate: () => {}},  // no link reaches here (the filter drops them); none opens
    });
    light.addEventListener("change", () => (this.xterm.options.theme = looks()));
    document.addEventListener("tamrel-theme", () => (this.xterm.options.theme = looks()));
    this.xterm.open(el);
    // What screen readers read: the output's latest lines, in a live
    // region of its own. (xterm.js's screen-reader mode keeps every
    // character of a line not yet ended for its announcement: an endless
    // line would grow it without bound.)
    this.reader = document.createElement("div");
    this.reader.className = "reader";
    this.reader.setAttribute("aria-live", "polite");
    this.reader.setAttribute("aria-label", "program output");
    el.after(this.reader);
    this.heard = "";
    this.speak = 0;
    this.filter = new Filter(80, 25);
    this.page = "cp932";
    this.reset();
  }

  // A new run: a clear screen and a fresh decoder. The reset goes through
  // xterm.js's write queue (RIS), after what it was given before, which it
  // may not have drawn yet: a reset of its own would come first.
  reset() {
    this.queue = [];
    this.queued = 0;
    this.recent = [];
    this.recentLen = 0;
    this.dec = decoder(this.page);
    this.ownDecoder = new TextDecoder("shift_jis");
    this.filter.reset();
    this.xterm.write("\x1bc");
    this.heard = "";
    this.reader.textContent = "";
  }

  // The text of what is drawn, without its sequences, joins what the
  // live region says next: at most the last lines, twice a second.
  hear(text) {
    const plain = text.replace(/\x1b(\[[ -?]*[@-~]|[ -\/]*[0-~])/g, "").replace(/[\x00-\x09\x0b-\x1f]/g, "");
    this.heard = (this.heard + plain).slice(-readerMax);
    if (!this.speak) {
      this.speak = setTimeout(() => {
        this.speak = 0;
        this.reader.textContent = this.heard.split("\n").slice(-readerLines).join("\n");
        this.heard = "";
      }, 500);
    }
  }

  // Another code page: the screen drawn anew from the run's bytes, of
  // which only the last can be on the screen (the rest would scroll out
  // of sight).
  setPage(page) {
    const recent = this.recent;
    this.page = page;
    this.reset();
    for (const r of recent) this.feed(r.bytes, r.own, 0);
  }

  // The last bytes fed, for a redraw: since bytes never sent, only those.
  remember(bytes, own, skipped) {
    if (skipped) [this.recent, this.recentLen] = [[], 0];
    this.recent.push({bytes, own});
    this.recentLen += bytes.length;
    while (this.recentLen - this.recent[0].bytes.length >= keep) this.recentLen -= this.recent.shift().bytes.length;
  }

  // Bytes of the run, in order; own says whose (protocol.js): tamrel's own
  // texts are CP932 whatever the code page; skipped bytes came before them
  // and are not drawn.
  feed(bytes, own, skipped) {
    this.remember(bytes, own, skipped);
    this.queue.push({bytes, tamrel: own === whose.tamrel});
    this.queued += bytes.length;
    if (skipped || this.queued > backlog) this.drop(skipped);
    // A little output with nothing being drawn (a key's echo) is given to
    // xterm.js at once, so it shows in the next frame; the rest waits for
    // a frame of its own.
    if (!this.busy && !this.frame && this.queued <= 256) this.draw();
    else this.schedule();
  }

  // What has waited too long (or follows bytes never sent) is out of
  // sight by the time it could be drawn: only the last bytes stay. The
  // filter goes on from where the bytes dropped leave it, so a sequence
  // or string they open stays dropped whole (after bytes never sent, it
  // starts afresh).
  drop(skipped) {
    const gone = [];
    while (this.queued - this.queue[0].bytes.length >= keep) {
      const q = this.queue.shift();
      this.queued -= q.bytes.length;
      gone.push(q);
    }
    const first = this.queue[0];
    const cut = this.queued - keep;
    if (cut > 0) {
      gone.push({bytes: first.bytes.subarray(0, cut), tamrel: first.tamrel});
      first.bytes = first.bytes.subarray(cut);
      this.queued -= cut;
    }
    if (skipped) {
      this.dec = decoder(this.page);
      this.filter.reset();
    } else {
      this.pass(gone);
    }
  }

  // The filter's state after the dropped bytes, their text not drawn.
  // After an Esc the state is the same whatever came before it (an Esc
  // byte is an Esc in either code page), so only the bytes from the last
  // Esc on are filtered; with none, only a sequence or string already
  // open needs them.
  pass(gone) {
    let j = gone.length - 1, k = -1;
    for (; j >= 0 && k < 0; --j) k = gone[j].bytes.lastIndexOf(0x1b);
    if (k >= 0) {
      ++j;
      this.filter.reset();
      gone[j] = {bytes: gone[j].bytes.subarray(k), tamrel: gone[j].tamrel};
    } else if (this.filter.state === GROUND) {
      this.dec = decoder(this.page);
      return;
    } else {
      j = 0;
    }
    this.dec = decoder(this.page);
    for (; j < gone.length; ++j) {
      const g = gone[j];
      this.filter.feed(g.tamrel ? this.ownDecoder.decode(g.bytes) : this.dec.decode(g.bytes, {stream: true}));
    }
  }

  schedule() {
    if (this.busy || this.frame || !this.queue.length) return;
    this.frame = requestAnimationFrame(() => this.draw());
  }

  draw() {
    this.frame = 0;
    let text = "";
    let n = 0;
    let cost = 0;
    while (this.queue.length && n < frame && cost < price) {
      const q = this.queue[0];
      let b = q.bytes;
      if (b.length > slice && !q.tamrel) {
        b = q.bytes.subarray(0, slice);
        q.bytes = q.bytes.subarray(slice);
      } else {
        this.queue.shift();
      }
      n += b.length;
      const f = this.filter.feed(q.tamrel ? this.ownDecoder.decode(b) : this.dec.decode(b, {stream: true}));
      text += f.text;
      cost += f.cost;
    }
    if (text) this.hear(text);
    this.queued -= n;
    if (!text) return this.schedule();
    this.busy = true;
    this.xterm.write(text, () => {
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
    const b = this.xterm.buffer.active;
    const out = [];
    for (let y = 0; y < this.xterm.rows; ++y) {
      const line = b.getLine(b.viewportY + y);
      out.push(line ? line.translateToString(true) : "");
    }
    return out;
  }
}
