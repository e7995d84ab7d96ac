// The step debugger beside the terminal: a debug run stops before its
// first instruction and goes on one instruction at a time, to the next
// INT 21h call, or to a breakpoint (web/debug_worker.js runs it). It shows
// the registers, the listing with the instruction about to run, and the
// history of trace lines: the lines TAMREL_TRACE writes, byte for byte.

import {count, download, copyText} from "./util.js";

const historyMax = 10000;  // trace lines kept, the latest
const names = ["ax", "cx", "dx", "bx", "sp", "bp", "si", "di"];  // the worker's order
const shown = ["ax", "bx", "cx", "dx", "sp", "bp", "si", "di"];  // DEBUG's order, as in the trace
const hex = (v, n) => v.toString(16).padStart(n, "0");
const position = (v) => (v < 0 ? `-${hex(-v, 4)}` : hex(v, 4));  // as the trace writes it

const el = (tag, props = {}, ...kids) => {
  const e = Object.assign(document.createElement(tag), props);
  e.append(...kids);
  return e;
};

// A long list of fixed-height text rows in a scroll box; only the rows in
// sight are in the document.
class Rows {
  constructor(box, row) {
    this.box = box;
    this.row = row;  // (index, element) fills a row element
    this.n = 0;
    this.inner = el("div", {className: "rows-inner"});
    box.append(this.inner);
    box.addEventListener("scroll", () => this.draw());
    new ResizeObserver(() => this.draw()).observe(box);
  }

  height() {
    if (!this.h) {
      const probe = el("div", {className: "row", textContent: "0"});
      this.inner.append(probe);
      this.h = probe.getBoundingClientRect().height || 16;
      probe.remove();
    }
    return this.h;
  }

  set(n) {
    this.n = n;
    this.draw();
  }

  draw() {
    const h = this.height();
    this.inner.style.height = `${this.n * h}px`;
    const first = Math.max(0, Math.floor(this.box.scrollTop / h) - 2);
    const last = Math.min(this.n, Math.ceil((this.box.scrollTop + this.box.clientHeight) / h) + 2);
    const rows = [];
    for (let i = first; i < last; ++i) {
      const r = el("div", {className: "row"});
      r.style.top = `${i * h}px`;
      r.dataset.index = i;
      this.row(i, r);
      rows.push(r);
    }
    this.inner.replaceChildren(...rows);
  }

  // Scrolls row i into sight (to the middle, when it was out of sight).
  show(i) {
    const h = this.height();
    const top = i * h;
    if (top < this.box.scrollTop || top + h > this.box.scrollTop + this.box.clientHeight)
      this.box.scrollTop = Math.max(0, top - this.box.clientHeight / 2);
    this.draw();
  }

  bottom() {
    this.box.scrollTop = this.box.scrollHeight;
    this.draw();
  }
}

// The breakpoints (image offsets), a Set that tells the debugger of each
// change.
class Breaks extends Set {
  add(v) {
    if (!Number.isInteger(v) || v < 0 || v > 0xffff) throw new RangeError(`a breakpoint is an image offset, 0 to 0xffff: ${v}`);
    super.add(v);
    if (this.changed) this.changed();
    return this;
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

export class Debugger {
  // runner: the page's Runner; box: the element the panel goes in; name()
  // gives the program's name for a saved history.
  constructor(runner, box, name) {
    this.runner = runner;
    this.box = box;
    this.name = name;
    this.active = false;  // a debug run is going on
    this.busy = false;    // the worker runs it now
    this.regs = new Array(8).fill(0);
    this.before = this.regs;  // at the stop before the last
    this.at = 0;
    this.list = [];  // listing lines
    this.index = new Map();  // image offset -> listing line
    this.history = [];
    this.dropped = 0;
    this.waiting = [];  // resolvers of step() and cont()
    this.breakpoints = new Breaks();
    this.breakpoints.changed = () => this.breaksChanged();
    this.build();
    document.addEventListener("keydown", (e) => this.key(e));
  }

  build() {
    const b = (id, text, title, fn) => {
      const x = el("button", {type: "button", id, textContent: text, title});
      x.onclick = fn;
      return x;
    };
    this.buttons = [
      b("dbg-step", "Step", "one instruction (F10)", () => this.step()),
      b("dbg-dos", "Step over INT", "on to just after the next INT 21h call, a key read included", () =>
        this.go("dos")),
      b("dbg-cont", "Run", "on to a breakpoint or the end (F5)", () => this.cont()),
      b("dbg-pause", "Pause", "stop at the next instruction", () => this.pause()),
      b("dbg-stop", "Stop", "end the run", () => this.runner.stop()),
    ];
    this.offset = el("input", {id: "dbg-offset", type: "text", size: 6, placeholder: "0005",
                               title: "image offset (hex)"});
    this.offset.onkeydown = (e) => {
      if (e.key === "Enter") this.toggleOffset();
    };
    const set = b("dbg-break", "Breakpoint", "set or clear a breakpoint at the image offset (hex)", () =>
      this.toggleOffset());
    this.statusEl = el("p", {id: "dbg-status", role: "status", ariaLive: "polite"});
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
        el("div", {className: "dbg-panes"},
           el("div", {className: "dbg-left"}, this.regsEl, this.breaksEl),
           listBox),
        el("div", {className: "dbg-histhead"}, el("span", {}, "History "), this.droppedEl,
           b("dbg-copy", "Copy", "copy the history's trace lines", () => this.copy()),
           b("dbg-save", "Save", "save the history as a trace file", () => this.save())),
        histBox);
    this.listRows = new Rows(listBox, (i, r) => this.listRow(i, r));
    this.histRows = new Rows(histBox, (i, r) => {
      r.textContent = this.history[i];
      if (i === this.history.length - 1) r.classList.add("last");
    });
    listBox.addEventListener("click", (e) => {
      const r = e.target.closest(".row");
      if (r) this.toggle(this.offsetOf(this.list[r.dataset.index]));
    });
    this.drawRegs();
    this.enable();
  }

  offsetOf(line) {
    return parseInt(line.slice(0, line.indexOf(" ")), 16);
  }

  listRow(i, r) {
    const off = this.offsetOf(this.list[i]);
    r.textContent = (this.breakpoints.has(off) ? "● " : "  ") + this.list[i];
    if (this.breakpoints.has(off)) r.classList.add("break");
    if (off === this.at && this.active) r.classList.add("here");
  }

  // ---------------------------------------------------------- the run
  // A run starts: debug says whether it is a debug run.
  begin(debug) {
    this.settle(null);
    // step(), cont() and the like called before the first stop wait for it.
    this.starting = debug ? new Promise((resolve) => (this.started = resolve)) : null;
    this.active = !!debug;
    this.session = this.active;  // until the run's end, also after the last stop
    this.box.hidden = !debug;
    if (!debug) return;
    this.busy = true;  // until the first stop
    this.history = [];
    this.dropped = 0;
    this.list = [];
    this.index = new Map();
    this.regs = new Array(8).fill(0);
    this.before = this.regs;
    this.at = 0;
    this.status("starting…");
    this.histRows.set(0);
    this.listRows.set(0);
    this.drawRegs();
    this.enable();
    if (window.top === window || document.hasFocus()) this.listBox.focus();  // F10 and F5 go to the debugger, not the program
  }

  // Every event of the runner (runner.js).
  event(type, detail) {
    if (type === "message") this.message(detail);
    else if (type === "end" && this.session) this.end(detail);
  }

  message(m) {
    if (m.type === "dbg-list") {
      this.list = m.text.split("\n");
      this.list.pop();
      this.index = new Map(this.list.map((l, i) => [this.offsetOf(l), i]));
    } else if (m.type === "dbg-stop") {
      this.stop(m);
    }
  }

  stop(m) {
    this.stoppedAt = performance.now();
    this.busy = false;
    this.before = this.regs;
    this.regs = m.regs;
    this.at = m.at;
    const first = m.lines.length ? m.lines[0] : null;
    this.addLines(m.lines, m.dropped);
    this.drawRegs();
    const i = this.index.get(m.at);
    this.listRows.set(this.list.length);
    if (i !== undefined) this.listRows.show(i);
    const last = this.history[this.history.length - 1] || "";
    const why = {start: "before the first instruction", step: "stepped", break: "at a breakpoint",
                 dos: "after an INT 21h call", pause: "paused"}[m.why];
    if (m.why === "end") {
      const end = last.indexOf("  ; end");
      this.status(end < 0 ? "ended" : last.slice(end + 4));
      this.active = false;
    } else {
      const here = i === undefined ? position(m.at) : this.list[i];
      this.status(`${why}: next ${here.replace(/\s+/g, " ")}`);
    }
    this.enable();
    this.settle({why: m.why, at: m.at, line: first, last});
  }

  // The run has ended (also by Stop, when no last stop came).
  end(result) {
    if (this.active) this.status(result.how);  // stopped, or no instruction ran
    this.session = false;
    this.active = false;
    this.busy = false;
    this.listRows.draw();
    this.enable();
    this.settle({why: "end", at: this.at, line: null, last: this.history[this.history.length - 1] || ""});
  }

  settle(value) {
    if (this.started) {
      const started = this.started;
      this.starting = this.started = null;
      started();
    }
    const w = this.waiting;
    this.waiting = [];
    for (const resolve of w) resolve(value);
  }

  addLines(lines, dropped) {
    for (const l of lines) this.history.push(l);
    this.dropped += dropped;
    if (this.history.length > historyMax) {
      this.dropped += this.history.length - historyMax;
      this.history = this.history.slice(-historyMax);
    }
    const kept = `(the last ${count(this.history.length)} lines; ${count(this.dropped)} before them are not kept) `;
    this.droppedEl.textContent = this.dropped ? kept : "";
    this.histRows.set(this.history.length);
    this.histRows.bottom();
  }

  status(text) {
    this.statusEl.textContent = text;
    this.said = text;  // what an offset's error text gives way to
  }

  enable() {
    const idle = this.active && !this.busy;
    for (const b of this.buttons.slice(0, 3)) b.disabled = !idle;
    this.buttons[3].disabled = !(this.active && this.busy);
    this.buttons[4].disabled = !this.active;
  }

  // Sends op to the worker; the promise gives the stop that follows.
  go(op) {
    if (this.starting) return this.starting.then(() => this.go(op));
    if (!this.active || this.busy || !this.runner.worker) return Promise.resolve(null);
    this.busy = true;
    this.enable();
    this.status(op === "step" ? "stepping…" : "running…");
    const p = new Promise((resolve) => this.waiting.push(resolve));
    this.runner.worker.postMessage({type: "dbg", op, breaks: [...this.breakpoints]});
    return p;
  }

  // ----------------------------------------------------------- the API
  async step() {
    const s = await this.go("step");
    return s && s.line;
  }

  cont() {
    return this.go("cont");
  }

  pause() {
    if (this.active && this.busy && this.runner.worker) this.runner.worker.postMessage({type: "dbg", op: "pause"});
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
    const all = [...this.breakpoints].sort((a, b) => a - b);
    this.breaksEl.textContent = all.length ? `Breakpoints: ${all.map((b) => hex(b, 4)).join(" ")}` : "";
    this.listRows.draw();
    if (this.active && this.busy && this.runner.worker)
      this.runner.worker.postMessage({type: "dbg", op: "breaks", breaks: all});
  }

  // ------------------------------------------------------------ view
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
      rows.push(el("tr", {}, el("th", {textContent: n.toUpperCase()}), byte(8, half && `${half}H`),
                   byte(0, half && `${half}L`),
                   el("td", {className: "halves", textContent: half ? `${half}H ${half}L` : ""})));
    }
    this.regsEl.replaceChildren(...rows);
  }

  text() {
    return this.history.map((l) => l + "\n").join("");
  }

  async copy() {
    const ok = await copyText(this.text());
    this.status(ok ? "history copied" : "the history could not be copied: save it instead");
  }

  save() {
    download(this.text(), (this.name() || "tamrel").replace(/\.com$/i, "") + ".trace", "text/plain");
  }

  // F10, F5 and F9 outside the terminal, whose keys are the program's.
  key(e) {
    if (!this.active || e.target.closest("#term") || e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.key === "F10") this.step();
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
      pause: () => this.pause(),
      regs: () => this.regsObject(),
      breakpoints: this.breakpoints,
      history: () => this.history.slice(),
      // For tests: the listing and its marked line, and when the last stop came.
      listing: () => ({lines: this.list.slice(), marked: this.index.has(this.at) ? this.index.get(this.at) : -1}),
      stoppedAt: () => this.stoppedAt,
    };
  }
}
