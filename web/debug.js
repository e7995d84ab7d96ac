// The step debugger beside the terminal: a debug run stops before its
// first instruction and goes on one instruction at a time, to the next
// INT 21h call, or to a breakpoint, and back one instruction or to the
// last breakpoint (web/debug_worker.js runs it). It shows the registers,
// the listing with the instruction about to run, and the history of trace
// lines: the lines TAMREL_TRACE writes, byte for byte, each asked of the
// worker when it is first shown.

import {grouped, download, copyText, Emitter} from "./util.js";
import {el, Rows} from "./rows.js";
import {rows as listRows, parseLines} from "./debug_list.js";

const names = ["ax", "cx", "dx", "bx", "sp", "bp", "si", "di"];  // the worker's order
const shown = ["ax", "bx", "cx", "dx", "sp", "bp", "si", "di"];  // DEBUG's order, as in the trace
const hex = (v, n) => v.toString(16).padStart(n, "0");
const position = (v) => (v < 0 ? `-${hex(-v, 4)}` : hex(v, 4));  // as the trace writes it

// The breakpoints (image offsets), a Set that tells the debugger of each
// change.
class Breaks extends Set {
  add(v) {
    Breaks.check(v);
    super.add(v);
    if (this.changed) this.changed();
    return this;
  }
  static check(v) {
    if (!Number.isInteger(v) || v < 0 || v > 0xffff) throw new RangeError(`a breakpoint is an image offset, 0 to 0xffff: ${v}`);
  }
  // All of offs in place of those there, told as one change.
  replace(offs) {
    const all = [...offs];
    all.forEach(Breaks.check);
    super.clear();
    for (const v of all) super.add(v);
    if (this.changed) this.changed();
  }
  delete(v) {
    const had = super.delete(v);
    if (this.changed) this.changed();
    return had;
  }
  clear() {
    super.clear();
    if (this.changed) this.changed();
  }
}

// Its events (on): "breaks" (the breakpoints changed), "stop" (it stopped,
// or its run ended), "back" (it went back: the bytes the run has written
// since its start), "rerun" (a step back from a run's end: the same
// program and input are to run again, in the debugger).
export class Debugger extends Emitter {
  // runner: the page's Runner, its one way to the run; box: the element
  // the panel goes in; page: {name() (the program's name for a saved
  // history), terminal (the element whose keys are the program's), mayFocus()
  // (whether the page may take the focus)}.
  constructor(runner, box, page) {
    super();
    this.runner = runner;
    this.box = box;
    this.page = page;
    this.active = false;  // a debug run is going on
    this.session = false;  // ... until the run's end, also after its last stop
    this.busy = false;    // the worker runs it now
    this.regs = new Array(8).fill(0);
    this.before = this.regs;  // at the stop before the last
    this.at = 0;
    this.raw = [];   // the worker's listing lines
    this.parts = [];  // ... their parts (debug_list.js)
    this.list = [];  // listing rows: {off, end, text} (debug_list.js)
    this.index = new Map();  // image offset -> listing row
    this.starts = new Set();  // offsets the run stood at: each begins a row
    this.source = () => null;  // the page's: the run's source {map, lines} while the editor holds it
    this.reads = new Float64Array(0);  // the key reads' instruction numbers (the timeline's marks) ...
    this.readsLen = 0;  // ... in its first readsLen
    this.farthest = 0;  // the most instructions the run has been at
    this.ms = 0;  // the run's running time, in ms
    this.clearHistory();
    this.waiting = [];  // resolvers of step() and cont()
    this.asked = [];    // resolvers of the lines asked of the worker
    // A debug run's first stop, while it is to come: {promise, resolve}.
    // Step, Run and the like wait for it; a replay goes on from it.
    this.firstStop = null;
    this.replaying = false;  // the run begun is a replay's: its first stop is not shown
    this.retold = false;  // a replay: it goes as the ended run went, so the timeline keeps its span and marks
    this.breakpoints = new Breaks();
    this.breakpoints.changed = () => this.breaksChanged();
    this.build();
    runner.on("message", (m) => this.message(m));
    runner.on("end", (result) => this.session && this.end(result));
    document.addEventListener("keydown", (e) => this.key(e));
  }

  // For the page: whether a debug run goes on (until its end, also after
  // its last stop); whether it stands in the debugger (not yet ended);
  // the image offset of the next instruction while it stands still there,
  // else -1.
  inSession() {
    return this.session;
  }

  debugging() {
    return this.active;
  }

  next() {
    return this.active && !this.busy ? this.at : -1;
  }

  // The breakpoints, in the order they were set; setBreaks puts offs in
  // their place, as one change.
  breaks() {
    return [...this.breakpoints];
  }

  setBreaks(offs) {
    this.breakpoints.replace(offs);
  }

  build() {
    const b = (id, text, title, fn) => {
      const x = el("button", {type: "button", id, textContent: text, title});
      x.onclick = fn;
      return x;
    };
    this.buttons = [
      b("dbg-step", "Step", "one instruction (F10)", () => this.step()),
      b("dbg-back", "Step back", "one instruction back (Shift+F10)", () => this.back()),
      b("dbg-dos", "Step over INT", "on to just after the next INT 21h call, a key read included (F11)", () =>
        this.go("dos")),
      b("dbg-cont", "Run", "on to a breakpoint or the end (F5)", () => this.cont()),
      b("dbg-runback", "Run back", "back to the last breakpoint, or the start (Shift+F11)", () => this.runBack()),
      b("dbg-pause", "Pause", "stop at the next instruction", () => this.pause()),
      b("dbg-stop", "Stop", "end the run (Shift+F5)", () => this.runner.stop()),
    ];
    this.offset = el("input", {id: "dbg-offset", type: "text", size: 6, placeholder: "0005",
                               title: "image offset (hex)"});
    this.offset.onkeydown = (e) => {
      if (e.key === "Enter") this.toggleOffset();
    };
    const set = b("dbg-break", "Breakpoint", "set or clear a breakpoint at the image offset (hex)", () =>
      this.toggleOffset());
    this.statusEl = el("p", {id: "dbg-status", role: "status", ariaLive: "polite"});
    this.timeline = el("input", {id: "dbg-timeline", type: "range", min: 0, max: 0, step: 1, value: 0,
                                 ariaLabel: "timeline: the instruction to go to",
                                 title: "go to any instruction run (the marks: key reads)"});
    this.timeline.onchange = () => this.goTo(Number(this.timeline.value));
    this.marksEl = el("div", {id: "dbg-marks", ariaHidden: "true"});
    this.regsEl = el("table", {id: "dbg-regs"});
    this.breaksEl = el("p", {id: "dbg-breaks"});
    const listBox = el("div", {id: "dbg-list", className: "rows", tabIndex: 0});
    this.listBox = listBox;
    const histBox = el("div", {id: "dbg-history", className: "rows", tabIndex: 0});
    this.droppedEl = el("span", {id: "dbg-dropped"});
    this.box.replaceChildren(
        el("div", {className: "dbg-controls"}, ...this.buttons,
           el("label", {}, "at offset ", this.offset), set),
        this.statusEl,
        el("div", {className: "dbg-timeline"}, el("label", {htmlFor: "dbg-timeline", textContent: "Timeline "}),
           el("div", {className: "dbg-track"}, this.timeline, this.marksEl)),
        el("div", {className: "dbg-panes"},
           el("div", {className: "dbg-left"}, this.regsEl, this.breaksEl),
           listBox),
        el("div", {className: "dbg-histhead"}, el("span", {}, "History "), this.droppedEl,
           b("dbg-copy", "Copy", "copy the history's trace lines", () => this.copy()),
           b("dbg-save", "Save", "save the history as a trace file", () => this.save())),
        histBox);
    this.listRows = new Rows(listBox, (i, r) => this.listRow(i, r));
    // The here-row stays in sight when the box changes size (a phone's tab shown).
    this.listRows.keep = () => (this.active && this.index.has(this.at) ? this.index.get(this.at) : -1);
    this.histRows = new Rows(histBox, (i, r) => {
      const l = this.lineAt(i);
      r.textContent = l === undefined ? "…" : l;
      if (l === undefined) this.want(i);
      if (i === this.historyLength() - 1) r.classList.add("last");
    });
    listBox.addEventListener("click", (e) => {
      const r = e.target.closest(".row");
      if (r) this.toggle(this.list[r.dataset.index].off);
    });
    this.drawRegs();
    this.enable();
  }

  listRow(i, r) {
    const {off, end, text} = this.list[i];
    let set = false;
    for (let o = off; o < end && !set; ++o) set = this.breakpoints.has(o);
    r.textContent = (set ? "● " : "  ") + text;
    if (set) r.classList.add("break");
    if (this.active && this.at >= off && this.at < end) r.classList.add("here");
  }

  // The rows again from the worker's lines and the source as it is now.
  relist() {
    clearTimeout(this.relisting);
    this.relisting = 0;
    const list = listRows(this.parts, this.source(), this.starts);
    // The same rows: the drawn ones stay, so a click on one is never lost.
    const same = this.list && list.length === this.list.length &&
                 list.every((r, i) => r.off === this.list[i].off && r.end === this.list[i].end && r.text === this.list[i].text);
    if (same) return;
    this.list = list;
    this.index = new Map();
    this.list.forEach((r, i) => {
      for (let o = r.off; o < r.end; ++o) this.index.set(o, i);
    });
    this.listRows.set(this.list.length);
    this.listRows.draw();
  }

  // ---------------------------------------------------------- the run
  // A run starts: debug says whether it is a debug run.
  begin(debug) {
    this.settle(null);
    if (debug) {
      let resolve;
      const promise = new Promise((r) => (resolve = r));
      this.firstStop = {promise, resolve};
    }
    this.active = !!debug;
    this.session = this.active;  // until the run's end, also after the last stop
    this.box.hidden = !debug;
    if (!debug) return;
    this.busy = true;  // until the first stop
    this.finished = null;
    this.clearHistory();
    this.raw = [];
    this.parts = [];
    this.list = [];
    this.index = new Map();
    this.starts = new Set();
    this.retold = this.replaying;
    if (!this.retold) this.readsLen = this.farthest = 0;
    this.pendingTo = undefined;
    this.ms = 0;
    this.regs = new Array(8).fill(0);
    this.before = this.regs;
    this.at = 0;
    this.status("starting…");
    this.histRows.set(0);
    this.listRows.set(0);
    this.drawRegs();
    this.enable();
    if (this.page.mayFocus()) this.listBox.focus();  // F10 and F5 go to the debugger, not the program
  }

  message(m) {
    if (m.type === "dbg-list") {
      this.raw = m.text.split("\n");
      this.raw.pop();
      this.parts = parseLines(this.raw);
      this.relist();
    } else if (m.type === "dbg-stop") {
      this.stop(m);
    } else if (m.type === "dbg-lines") {
      m.lines.forEach((l, i) => this.lines.set(m.from + i, l));
      const asked = this.asked;
      this.asked = [];
      for (const resolve of asked) resolve();
      this.histRows.draw();
    }
  }

  stop(m) {
    if (m.why === "start" && this.replaying) {  // a replay's run: on to where it goes back to
      this.replaying = false;
      this.busy = false;
      return this.firstStopped();
    }
    if (m.why === "end") this.finished = {executed: m.executed, end: m.end || ""};
    this.stoppedAt = performance.now();
    this.busy = false;
    if (this.retold && m.executed > this.farthest) this.retold = false;
    if (!this.retold) this.takeReads(m.readsFrom || 0, m.reads);
    this.ms = m.ms || 0;
    this.before = this.regs;
    this.regs = m.regs;
    this.at = m.at;
    const was = this.executed;
    if (m.why === "back") this.emit("back", m.written);  // went back: so did the output
    this.setHistory(m);
    // The line of the first instruction run since the last stop (the
    // run's last line when it ended at once; for a step back, the new last).
    let first = null;
    if (m.why === "back") first = this.executed ? this.lineAt(this.kept - 1) : null;
    else if (this.executed > was) first = this.lines.get(was) || null;
    else if (m.end) first = m.end;
    this.drawRegs();
    this.standAt(m.at);
    const i = this.index.get(m.at);
    this.listRows.set(this.list.length);
    if (i !== undefined) this.listRows.show(i);
    const last = this.lastLine();
    const why = {start: "before the first instruction", step: "stepped", break: "at a breakpoint",
                 dos: "after an INT 21h call", pause: "paused", back: "back"}[m.why];
    if (m.why === "end") {
      const end = last.indexOf("  ; end");
      this.status(end < 0 ? "ended" : last.slice(end + 4));
      this.active = false;
    } else {
      const here = i === undefined ? position(m.at) : this.list[i].text;
      this.status(`${why}: next ${here.replace(/\s+/g, " ")}`);
    }
    this.drawTimeline();
    this.enable();
    this.emit("stop");
    this.settle({why: m.why, at: m.at, line: first, last});
    const to = this.pendingTo;
    this.pendingTo = undefined;
    if (to !== undefined && this.active) this.goTo(to);
  }

  // The source changed: the rows again once the edit's own work is done
  // (a frame's, the assembly's marks), one relist for a burst of edits.
  relistSoon() {
    if (!this.relisting) this.relisting = setTimeout(() => this.relist(), 50);
  }

  // The run stands at off: when a folded row holds it past its first
  // byte and an instruction is listed there, that one gets a row of its own.
  standAt(off) {
    if (this.starts.has(off)) return;
    this.starts.add(off);
    const i = this.index.get(off);
    if (i !== undefined && this.list[i].off !== off && this.parts.some((p) => p.off === off)) this.relist();
  }

  // The run has ended (also by Stop, when no last stop came).
  end(result) {
    if (this.active) this.status(result.how);  // stopped, or no instruction ran
    // Ended by itself after an instruction ran: Step back and Run back run
    // it again, with the same keys, to where they go back to.
    this.replay = this.finished && result.how !== "stopped" ? {...this.finished, keys: this.runner.keysGiven()} : null;
    this.session = false;
    this.active = false;
    this.busy = false;
    this.replaying = false;
    this.listRows.draw();
    this.enable();
    this.emit("stop");
    this.settle({why: "end", at: this.at, line: null, last: this.lastLine()});
    const asked = this.asked;  // no worker to ask any more
    this.asked = [];
    for (const resolve of asked) resolve();
  }

  // The first stop has come (or the run has ended without one).
  firstStopped() {
    if (!this.firstStop) return;
    const {resolve} = this.firstStop;
    this.firstStop = null;
    resolve();
  }

  // The stop (or end) that step() and the like wait for has come.
  settle(value) {
    this.firstStopped();
    const w = this.waiting;
    this.waiting = [];
    for (const resolve of w) resolve(value);
  }

  // ---------------------------------------------------------- history
  // The lines of the instructions run: executed of them, the last kept
  // with a line (lines holds those known, by instruction number), then
  // the run's last line once it has ended.
  clearHistory() {
    this.executed = 0;
    this.kept = 0;
    this.lines = new Map();
    this.endLine = null;
    this.wanted = null;
  }

  setHistory(m) {
    this.executed = m.executed;
    this.kept = m.kept;
    this.endLine = m.end;
    const first = m.executed - m.kept;
    for (const k of this.lines.keys()) if (k < first || k >= m.executed) this.lines.delete(k);
    m.tail.forEach((l, i) => this.lines.set(m.executed - m.tail.length + i, l));
    this.droppedEl.textContent = first ? `(the last ${grouped(this.kept)} lines; ${grouped(first)} before them are not kept) ` : "";
    this.histRows.set(this.historyLength());
    this.histRows.bottom();
  }

  historyLength() {
    return this.kept + (this.endLine === null ? 0 : 1);
  }

  // Line i of the history, or undefined while the worker has not given it.
  lineAt(i) {
    if (i === this.kept && this.endLine !== null) return this.endLine;
    return this.lines.get(this.executed - this.kept + i);
  }

  lastLine() {
    const n = this.historyLength();
    return (n && this.lineAt(n - 1)) || "";
  }

  // Asks the worker for the lines around row i, once per draw.
  want(i) {
    if (this.wanted !== null || !this.runner.going() || this.busy) return;
    this.wanted = i;
    queueMicrotask(() => {
      const from = Math.max(0, this.wanted - 64);
      this.wanted = null;
      this.ask(this.executed - this.kept + from, 192);
    });
  }

  ask(from, n) {
    const p = new Promise((resolve) => this.asked.push(resolve));
    this.runner.debug({op: "lines", from, n});
    return p;
  }

  // All the history's lines: at once when they are all known, else a
  // promise of them.
  history() {
    const all = () => Array.from({length: this.historyLength()}, (_, i) => this.lineAt(i));
    const missing = () => {
      for (let i = 0; i < this.kept; ++i) if (this.lineAt(i) === undefined) return true;
      return false;
    };
    if (!missing()) return all();
    if (!this.runner.going()) return all().filter((l) => l !== undefined);
    return this.ask(this.executed - this.kept, this.kept).then(() => all().map((l) => l || ""));
  }

  status(text) {
    this.statusEl.textContent = text;
    this.said = text;  // what an offset's error text gives way to
  }

  enable() {
    const idle = this.active && !this.busy;
    const [step, back, dos, cont, runback, pause, stop] = this.buttons;
    for (const b of [step, dos, cont]) b.disabled = !idle;
    back.disabled = runback.disabled = !((idle && this.executed > 0) || this.canReplay());
    pause.disabled = !(this.active && this.busy);
    // Not disabled while a step runs (that would take the keyboard's focus
    // away from it): a move meanwhile is gone to after the stop.
    this.timeline.disabled = !(this.active || this.canReplay());
    stop.disabled = !this.active;
  }

  // Another program is loaded: the ended run is no more to go back into.
  forget() {
    this.replay = null;
    this.enable();
  }

  canReplay() {
    return !this.session && !!this.replay && this.historyLength() > 0;
  }

  // Back from the end: the run again, its keys given as they were, to
  // just before instruction n (the timeline's), else to the instruction
  // before the last line (or, for Run back, the last time at a breakpoint
  // before it).
  async replayBack(op, n) {
    const r = this.replay;
    this.replay = null;
    const last = r.end;
    const ran = /end: (the scan reached the image size|endless loop, stopped before)/.test(last);
    const to = n !== undefined ? n : ran ? r.executed - 1 : r.executed;
    this.replaying = true;
    const had = document.activeElement;
    this.emit("rerun");  // the run begins: begin() makes its first stop to wait for
    if (had && had !== this.listBox && this.box.contains(had)) had.focus();  // the slider keeps its keys
    if (this.firstStop) await this.firstStop.promise;
    for (const k of r.keys) this.runner.keys(k);
    const s = await (to > 0 ? this.go("cont", to, [], "back")  // (a Run to 0 would have no bound)
                            : this.go("goto", undefined, [], undefined, 0));
    if (op === "runback" && s && s.why === "back") return this.go("runback");
    return s;
  }

  // Sends op to the worker; the promise gives the stop that follows.
  go(op, until, breaks = [...this.breakpoints], as, to) {
    if (this.firstStop) return this.firstStop.promise.then(() => this.go(op, until, breaks, as, to));
    if ((op === "back" || op === "runback") && this.canReplay()) return this.replayBack(op);
    if (!this.active || this.busy || !this.runner.going()) return Promise.resolve(null);
    this.busy = true;
    this.enable();
    this.status({step: "stepping…", back: "stepping back…", goto: "going back…", runback: "running back…"}[op] ||
                "running…");
    const p = new Promise((resolve) => this.waiting.push(resolve));
    this.runner.debug({op, breaks, until, as, to});
    return p;
  }

  // ------------------------------------------------------- timeline
  // The key reads the worker gave: it keeps the first from of those known.
  takeReads(from, reads) {
    const keep = Math.min(this.readsLen, from), n = keep + (reads ? reads.length : 0);
    if (n > this.reads.length) {
      const grown = new Float64Array(Math.max(n, 2 * this.reads.length, 1024));
      grown.set(this.reads.subarray(0, keep));
      this.reads = grown;
    }
    if (reads) this.reads.set(reads, keep);
    this.readsLen = n;
  }

  // The slider over the instructions run (to the farthest reached), the
  // key reads marked on it: at most one mark per 1/200 of its length, the
  // first read in each (the reads are in order: a search per part).
  drawTimeline() {
    this.farthest = Math.max(this.farthest, this.executed);
    const t = this.timeline, far = Math.max(1, this.farthest);
    t.max = String(this.farthest);
    t.value = String(this.executed);
    t.setAttribute("aria-valuetext", `instruction ${grouped(this.executed)} of ${grouped(this.farthest)}`);
    const marks = [], r = this.reads;
    for (let i = 0; i < this.readsLen;) {
      const n = r[i];
      marks.push(el("span", {style: `left: ${(100 * n) / far}%`}));
      const next = ((Math.floor((n / far) * 200) + 1) * far) / 200;  // where the next part begins
      let lo = i + 1, hi = this.readsLen;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (r[mid] < next) lo = mid + 1;
        else hi = mid;
      }
      i = lo;
    }
    this.marksEl.replaceChildren(...marks);
  }

  // To just before instruction n (the instructions run before it): back,
  // or on as many steps would go (no breakpoint stops it); after the run's
  // end, by its replay, as Step back goes.
  goTo(n) {
    n = Math.max(0, Math.min(Math.floor(n), this.farthest));
    if (this.active && this.busy) {
      this.pendingTo = n;
      return Promise.resolve(null);
    }
    if (!this.active && this.canReplay() && n < this.executed) return this.replayBack("goto", n);
    if (!this.active || n === this.executed) {
      this.drawTimeline();
      return Promise.resolve(null);
    }
    if (n < this.executed) return this.go("goto", undefined, [...this.breakpoints], undefined, n);
    return this.go("cont", n, [], "step");
  }

  // The time the debug run has spent running (not standing still or
  // waiting for a key), in ms.
  runMs() {
    return this.ms;
  }

  // ----------------------------------------------------------- the API
  async step() {
    const s = await this.go("step");
    return s && s.line;
  }

  cont() {
    return this.go("cont");
  }

  // One instruction back: the history's new last line (null at the start).
  async back() {
    if (!this.executed && !this.canReplay()) return null;
    const s = await this.go("back");
    return s && s.line;
  }

  runBack() {
    return this.go("runback");
  }

  pause() {
    if (this.active && this.busy) this.runner.debug({op: "pause"});
  }

  regsObject() {
    const r = {};
    names.forEach((n, i) => (r[n] = this.regs[i]));
    return r;
  }

  // ------------------------------------------------------ breakpoints
  toggle(off) {
    if (!(off >= 0 && off <= 0xffff)) return;
    if (this.breakpoints.has(off)) this.breakpoints.delete(off);
    else this.breakpoints.add(off);
  }

  toggleOffset() {
    const t = this.offset.value.trim().replace(/^0x/i, "").replace(/h$/i, "");
    if (/^[0-9a-f]{1,4}$/i.test(t)) {
      this.statusEl.textContent = this.said || "";  // an earlier entry's error goes
      this.toggle(parseInt(t, 16));
    } else {
      this.statusEl.textContent = "an image offset is 1 to 4 hex digits, 0000 to ffff";
    }
  }

  breaksChanged() {
    const all = this.breaks().sort((a, b) => a - b);
    this.breaksEl.textContent = all.length ? `Breakpoints: ${all.map((b) => hex(b, 4)).join(" ")}` : "";
    this.listRows.draw();
    this.emit("breaks");
    if (this.active && this.busy) this.runner.debug({op: "breaks", breaks: all});
  }

  // ------------------------------------------------------------ view
  // Each register's row; one that changed at the last stop is marked, its
  // previous value in its title and its accessible name.
  drawRegs() {
    const rows = [];
    for (const n of shown) {
      const i = names.indexOf(n);
      const v = this.regs[i], w = this.before[i];
      const byte = (shift, label) => {
        const changed = ((v >> shift) & 0xff) !== ((w >> shift) & 0xff);
        return el("td", {className: changed ? "byte changed" : "byte", textContent: hex((v >> shift) & 0xff, 2),
                         title: label ? `${label} = ${hex((v >> shift) & 0xff, 2)}h` : ""});
      };
      const half = i < 4 ? n[0].toUpperCase() : "";  // AX..DX have byte halves
      const name = n.toUpperCase();
      const said = v === w ? `${name} ${hex(v, 4)}` : `${name} ${hex(v, 4)}, was ${hex(w, 4)}`;
      rows.push(el("tr", {className: v === w ? "" : "changed", title: said, ariaLabel: said},
                   el("th", {textContent: name}), byte(8, half && `${half}H`), byte(0, half && `${half}L`),
                   el("td", {className: "was", textContent: v === w ? "" : hex(w, 4)}),
                   el("td", {className: "halves", textContent: half ? `${half}H ${half}L` : ""})));
    }
    this.regsEl.replaceChildren(...rows);
  }

  async text() {
    return (await this.history()).map((l) => l + "\n").join("");
  }

  async copy() {
    const ok = await copyText(await this.text());
    this.status(ok ? "history copied" : "the history could not be copied: save it instead");
  }

  async save() {
    download(await this.text(), (this.page.name() || "tamrel").replace(/\.com$/i, "") + ".trace", "text/plain");
  }

  // Whether the debugger stands still between steps (or after the run's
  // end, from which it can go back) with no key read waiting: its keys
  // are then its own wherever the focus is, the terminal's too.
  stands() {
    return ((this.active && !this.busy) || (!this.active && this.canReplay())) && this.runner.state !== "key";
  }

  // Whether e is one of the debugger's keys (F10, F11, F5, F9, with or
  // without Shift) while it stands still.
  owns(e) {
    return /^F(10|11|5|9)$/.test(e.key) && !e.altKey && !e.ctrlKey && !e.metaKey && this.stands();
  }

  // F10 step (Shift: back), F11 step over INT (Shift: run back), F5 run
  // (Shift: stop), F9 a breakpoint: outside the terminal, whose keys are
  // the program's while it runs or a read waits; anywhere while the
  // debugger stands still.
  key(e) {
    if (!(this.active || this.canReplay()) || e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey) return;
    if (this.page.terminal.contains(e.target) && !this.owns(e)) return;
    if (e.key === "F10") e.shiftKey ? this.back() : this.step();
    else if (e.key === "F11") e.shiftKey ? this.runBack() : this.go("dos");
    else if (e.key === "F5" && e.shiftKey) this.active && this.runner.stop();
    else if (e.key === "F5") this.cont();
    else if (e.key === "F9") this.toggle(this.at);
    else return;
    e.preventDefault();
  }

  // What window.tamrel gets.
  api() {
    return {
      step: () => this.step(),
      cont: () => this.cont(),
      back: () => this.back(),
      runBack: () => this.runBack(),
      pause: () => this.pause(),
      regs: () => this.regsObject(),
      breakpoints: this.breakpoints,
      history: () => this.history(),
      // For tests: the listing and its marked line, and when the last stop came.
      listing: () => ({lines: this.list.map((r) => r.text), marked: this.index.has(this.at) ? this.index.get(this.at) : -1}),
      stoppedAt: () => this.stoppedAt,
      // For tests and benchmarks: the instructions run, and a Run that
      // stops once n have run.
      executed: () => this.executed,
      runTo: (n) => this.go("cont", n),
      // The timeline: to just before instruction n; the key reads' numbers.
      goTo: (n) => this.goTo(n),
      runMs: () => this.runMs(),
      keyReads: () => Array.from(this.reads.subarray(0, this.readsLen)),
    };
  }
}
