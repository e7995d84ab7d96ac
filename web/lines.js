// The bridge between the editor's source lines and the image's offsets:
// breakpoints set in the gutter (or with F9) at a line's first byte, the
// gutter's marks of the breakpoints, the line of the instruction the
// debugger stands before, and breakpoints that follow their lines through
// an edit. A map gives the source line of each image byte (0: none).

// A line's first byte in map m.
const lineStart = (m, b) => b < m.length && m[b] && (b === 0 || m[b - 1] !== m[b]);

export class Lines {
  // program: the page's program (program.js); debug: the Debugger.
  constructor(program, debug) {
    this.program = program;
    this.debug = debug;
    this.started = {map: null, text: null};  // the program of the run begun last: its map and source
    debug.on("breaks", () => this.markBreaks());
    debug.on("stop", () => this.markHere());
    program.on("assembled", ({old, edited}) => {
      if (edited && !debug.inSession()) this.moveBreaks(old);
      this.markBreaks();
    });
  }

  // A run begins with the program's map and the editor's text.
  began(map, text) {
    this.started = {map, text};
  }

  // The debug run's map while it goes on and the editor holds the text it
  // came from; else undefined.
  runMap() {
    return this.debug.inSession() && this.program.editor.text() === this.started.text ? this.started.map : undefined;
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
