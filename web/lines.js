// The bridge between the editor's source lines and the image's offsets:
// breakpoints set in the gutter (or with F9) at a line's first byte, the
// gutter's marks of the breakpoints, the line of the instruction the
// debugger stands before, and breakpoints that follow their lines through
// an edit, and the line a run ended at (an illegal instruction, an endless
// loop, the image's end) marked and explained. A map gives the source
// line of each image byte (0: none).
import {same} from "./util.js";

// A line as the explanation quotes it: its code without the comment,
// shortened.
function quote(text) {
  const code = text.replace(/;.*$/, "").trim().replace(/\s+/g, " ");
  return code.length > 30 ? code.slice(0, 28) + " …" : code;
}

const dataLine = /^\s*(?:[A-Za-z_.?@][\w.$#@~?]*:?\s+)?(?:db|dw|times)\b/i;

// The sentence for a run that ended at image offset at, with the source
// lines (text split into lines) and the map of the run's image: null
// when the end is none of the three or has no source line.
export function explain(kind, at, lines, map) {
  if (!map || at === null || at === undefined || at < 0) return null;
  if (kind === "image-end") {
    let l = 0;
    for (let i = Math.min(at, map.length) - 1; i >= 0 && !l; --i) l = map[i];
    if (!l) return null;
    return {line: l, text: `the run went past the last byte of the program, after line ${l} (\`${quote(lines[l - 1])}\`): end the code with \`int 20h\``};
  }
  const l = at < map.length ? map[at] : 0;
  if (!l || !lines[l - 1]) return null;
  const q = quote(lines[l - 1]);
  if (kind === "illegal") {
    if (dataLine.test(lines[l - 1]))
      return {line: l, text: `the run went into your data at line ${l} (\`${q}\`): end the code with \`int 20h\``};
    return {line: l, text: `the run reached a byte at line ${l} (\`${q}\`) that is no instruction tamrel runs: jump only to a label of code, and end the code with \`int 20h\``};
  }
  if (kind === "endless")
    return {line: l, text: `the run came back to line ${l} (\`${q}\`) with nothing done since, so it would loop for ever: call \`int 21h\` in the loop, or end it with \`int 20h\``};
  return null;
}

// A line's first byte in map m.
const lineStart = (m, b) => b < m.length && m[b] && (b === 0 || m[b - 1] !== m[b]);

export class Lines {
  // program: the page's program (program.js); debug: the Debugger.
  constructor(program, debug) {
    this.program = program;
    this.debug = debug;
    this.started = {map: null, text: null, bytes: null};  // the program of the run begun last: its map, source and image
    debug.on("breaks", () => this.markBreaks());
    debug.on("stop", () => this.markHere());
    program.on("assembled", ({old, edited}) => {
      if (edited && !debug.inSession()) this.moveBreaks(old);
      this.markBreaks();
      if (debug.inSession()) this.markHere();  // at its line's place in the text now, if it has one
    });
  }

  // A run begins with the program's map, the editor's text and the image.
  began(map, text, bytes) {
    this.started = {map, text, bytes};
    this.explained(null);
  }

  // A run ended (runner.js's result): where it ended marked in the editor
  // and said in words under the status line, when it ran into data, an
  // endless loop or off the image's end in the editor's text of its start.
  ended(result) {
    const s = this.started;
    if (!s.map || s.text !== this.program.editor.text()) return this.explained(null);
    const e = explain(result.end, result.at, s.text.split("\n"), s.map);
    this.explained(e);
  }

  explained(e) {
    let p = document.getElementById("explain");
    if (!p && e) {
      p = document.createElement("p");
      p.id = "explain";
      p.setAttribute("role", "status");
      p.setAttribute("aria-live", "polite");
      document.getElementById("status").after(p);
    }
    if (p) {
      p.hidden = !e;
      p.replaceChildren();
      // The quoted code in code elements.
      if (e) e.text.split(/`([^`]*)`/).forEach((part, i) => {
        if (i % 2 === 0) return part && p.append(part);
        const c = document.createElement("code");
        c.textContent = part;
        p.append(c);
      });
    }
    this.program.editor.ended(e ? e.line : 0);
  }

  // The debug run's map while it goes on and the editor holds the text it
  // came from, or a text that assembles to the same image (only comments,
  // blank lines or spacing changed): that text's map; else undefined.
  runMap() {
    if (!this.debug.inSession()) return undefined;
    const text = this.program.editor.text(), s = this.started;
    if (text === s.text) return s.map;
    const a = this.program.asmed;
    return a && a.text === text && s.bytes && same(a.bytes, s.bytes) ? a.map : undefined;
  }

  // What the status line says after an edit: while a debug run goes on
  // with bytes the editor's text no longer gives, that it does.
  editedNote() {
    return this.debug.inSession() && this.runMap() === undefined
      ? "edited: Debug again to run this (the run goes on with the bytes it began with)" : "";
  }

  // The map the gutter's lines go by: the debug run's, else the program's.
  lineMap() {
    const m = this.runMap();
    return m === undefined ? this.program.prog.map : m;
  }

  // The first image offset of a source line, or -1.
  firstByte(line) {
    const m = this.lineMap();
    if (!m) return -1;
    for (let i = 0; i < m.length; ++i) if (m[i] === line) return i;
    return -1;
  }

  // A click in the gutter (or F9) at line: its breakpoint set or cleared.
  toggle(line) {
    if (this.program.prog.fromEditor) this.program.assembleNow();
    const off = this.firstByte(line);
    if (off < 0) return this.program.status(`line ${line} gives no byte: no breakpoint there`);
    this.debug.toggle(off);
  }

  // An edit: the breakpoints at a line's first byte follow their lines (as
  // the gutter's marks do) to the new image's offsets; the others stay.
  moveBreaks(old) {
    const lines = this.program.editor.breakLines();
    const bps = this.debug.breaks();
    if (!lines.length && !(old && bps.some((b) => lineStart(old, b)))) return;
    const next = new Set(bps.filter((b) => !(old && lineStart(old, b))));
    for (const l of lines) {
      const off = this.firstByte(l);
      if (off >= 0) next.add(off);
    }
    if (next.size === bps.length && bps.every((b) => next.has(b))) return;
    this.debug.setBreaks(next);
  }

  // The breakpoints at the first byte of a line, marked in the gutter.
  markBreaks() {
    const m = this.lineMap();
    const lines = [];
    if (m) for (const b of this.debug.breaks()) if (lineStart(m, b)) lines.push(m[b]);
    this.program.editor.breaks(lines);
  }

  // The source line of the instruction the debugger stands before, or 0.
  here() {
    const m = this.runMap();
    const at = this.debug.next();
    return m && at >= 0 && at < m.length ? m[at] : 0;
  }

  // The debugger stopped (or its run ended): the next instruction's line.
  markHere() {
    this.program.editor.here(this.here());
  }
}
