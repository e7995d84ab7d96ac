// The program the page runs: a .com's image, or the editor's source
// (assembled from its text at each run, and once the typing pauses), with
// map the source line of each image byte (null when the image has no
// source). Owns the editor (#editor), the assembly's line (#asminfo) and
// the Save .asm and Save .com buttons.
import {grouped, plural, download, same, Emitter, stored, store} from "./util.js";
import * as src from "./source.js";

const $ = (id) => document.getElementById(id);
const maxCom = 0xffff;
const keepNow = 1 << 18;  // characters: a text kept at each keystroke
const keepMax = 5 << 20;  // characters: the most of a text tried in the browser's storage

// An assembly's first error (it has one), from the diagnostics at hand
// when it is among them.
const firstError = (a) => a.head.find((d) => d.severity === "error") || a.errors.find((d) => d.severity === "error");

// Its events (on): "assembled" {old, edited, typed} after each assembly
// of the editor's program: old is the map before, edited whether the text
// was another than the last assembled, typed whether an edit in the
// editor (not a text put in) came since the last; "loaded" when a program
// or source is put in; "edited" at each edit in the editor. The editor's text is kept in the browser's storage at each
// edit, with its name and the link (src=) it began as.
export class Program extends Emitter {
  // page: {stop() (ends the run that goes on), status(text), forget() (the
  // debugger's ended run is no more to go back into)}.
  constructor(page) {
    super();
    this.page = page;
    this.prog = {bytes: null, name: "", fromEditor: false, map: null};
    this.opened = false;  // a program or source has been put in (else the editor opens the last visit's)
    this.srcName = "program.asm";
    this.link = "";       // the src= of the link whose source the editor's text began as, or ""
    this.asmTimer = 0;    // the assembly after the last keystroke, pending
    this.asmed = null;    // the last assembly: {text, bytes, errors, map, head, errorCount, warningCount}
    // The edits are assembled off the page's thread: a result whose text
    // the editor still holds becomes the last assembly.
    this.background = new src.Background((r) => {
      if (!(this.asmed && this.asmed.doc === r.doc) && r.doc === this.editor.doc()) this.took(r);
    });
    // The editor loads while a link's program already runs: until then
    // its text waits here.
    this.editor = {
      t: "", text() { return this.t; }, doc() { return this.t; }, setText(t) { this.t = t; },
      diagnostics() {}, breaks() {}, breakLines() { return []; }, here() {}, ended() {}, goto() {}, focus() {},
    };
    // A long text's keeping, waiting for the typing to pause, is done when
    // the page goes away.
    const flush = () => {
      if (!this.keepTimer) return;
      clearTimeout(this.keepTimer);
      this.keepTimer = 0;
      this.keep(this.editor.text());
    };
    addEventListener("pagehide", flush);
    document.addEventListener("visibilitychange", () => document.hidden && flush());
    $("saveasm").onclick = () => download(this.editor.text(), this.srcName, "text/plain");
    $("savecom").onclick = () => {
      const p = this.prog;
      if (!p.fromEditor) return download(p.bytes || new Uint8Array(0), p.name);
      const r = this.editorProgram("nothing saved");
      if (r) download(r.bytes, p.name);
    };
  }

  status(text) {
    this.page.status(text);
  }

  // The editor proper, once loaded: gutter(line) for a click in its gutter
  // or F9, run(key) for Ctrl+Enter ("Enter") and F5.
  async loadEditor(gutter, run) {
    const {Editor} = await import("./editor.js");
    const e = new Editor($("editor"), {change: () => this.edited(), gutter, f9: gutter, run});
    e.setText(this.editor.text());
    this.editor = e;
    this.background.start();  // the edits' assembler, loaded once the editor is
    if (this.asmed) this.assembleNow();
  }

  // A .com: its disassembly (which assembles back to it) goes into the
  // editor, so the debugger can mark its lines; once the assembler is
  // there (tools: its promise). Loading a program ends the run that goes
  // on: a run's status and its saved files are always its own.
  load(bytes, name, tools) {
    this.page.stop();
    this.opened = true;
    this.page.forget();
    const p = this.prog;
    p.bytes = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    p.name = name || "program.com";
    p.fromEditor = false;
    this.link = "";
    this.emit("loaded");
    p.map = null;
    const over = p.bytes.length > maxCom ? ": COM file size over(64kB)." : "";
    this.status(`${p.name}: ${plural(p.bytes.length, "byte")}${over}`);
    this.srcName = p.name.replace(/\.com$/i, "") + ".asm";
    const image = p.bytes;
    const show = () => {
      if (p.bytes !== image) return;  // another program came meanwhile
      if (over) {
        this.editor.setText(`; ${p.name}: ${grouped(image.length)} bytes, over 64 KiB: not shown\n`);
        return;
      }
      this.editor.setText(src.disassemble(image));
      const r = this.assembleNow();
      if (same(r.bytes, image)) p.map = r.map;
    };
    if (src.loaded()) show();
    else tools.then(show);  // a link's program, opened before the assembler had loaded
  }

  // A source: it goes into the editor and is the program from now on.
  // Like a .com, it ends the run that goes on. link: the src= it came
  // from.
  loadSource(text, name, link = "") {
    this.page.stop();
    this.opened = true;
    this.page.forget();
    this.srcName = name || "program.asm";
    this.link = link;
    this.emit("loaded");
    this.editor.setText(text);
    this.fromEditor();
    this.assembleNow();
    this.status(`${this.prog.name}: ${this.asmInfo()}`);
  }

  // The last visit's source (or hello on the first) in the editor, as the
  // program.
  openLast() {
    const saved = stored("tamrel.source");
    if (saved !== null) {
      this.srcName = stored("tamrel.name") || "program.asm";
      this.link = stored("tamrel.link") || "";
    }
    this.opened = true;
    this.editor.setText(saved === null ? src.hello : saved);
    this.fromEditor();
    this.assembleNow();
  }

  fromEditor() {
    this.prog.fromEditor = true;
    this.prog.name = this.srcName.replace(/\.[^.]*$/, "") + ".com";
  }

  // A keystroke: the editor's program is the program, assembled once the
  // typing pauses.
  edited() {
    this.fromEditor();
    this.typed = true;
    clearTimeout(this.asmTimer);
    this.asmTimer = setTimeout(() => this.assembleSoon(), 50);
    // A long text is kept once the typing pauses, not at each keystroke;
    // one far past what the browser's storage holds is not tried (it
    // would cost its copy, and fail).
    const n = this.editor.doc().length;
    clearTimeout(this.keepTimer);
    if (n <= keepNow) this.keep(this.editor.text());
    else if (n <= keepMax) this.keepTimer = setTimeout(() => {
      this.keepTimer = 0;
      this.keep(this.editor.text());
    }, 500);
    this.emit("edited");
  }

  // The editor's text kept for the next visit, with its name and link.
  keep(text) {
    store("tamrel.source", text);
    store("tamrel.name", this.srcName);
    store("tamrel.link", this.link);
  }

  // The typing paused: the editor's text is assembled in the worker (in
  // the page's own thread when there is none), its result marked when it
  // comes.
  assembleSoon() {
    this.asmTimer = 0;
    const doc = this.editor.doc();
    if (this.asmed && this.asmed.doc === doc) return this.took(this.asmed);
    if (!this.background.works()) return this.assembleNow();
    this.background.ask(doc);
  }

  // Assembles the editor's text (unless that text was the last one
  // assembled): marks its diagnostics and gives the result.
  assembleNow() {
    clearTimeout(this.asmTimer);
    this.asmTimer = 0;
    const doc = this.editor.doc();
    if (this.asmed && this.asmed.doc === doc) return this.took(this.asmed);
    const r = src.assemble(typeof doc === "string" ? doc : this.editor.text());
    r.doc = doc;
    return this.took(r);
  }

  // An assembly of the editor's text is the last one: its marks (again,
  // for the same text as the last, since the edits between moved them).
  took(r) {
    const was = this.asmed;
    this.asmed = r;
    this.editor.diagnostics(r.head, r.errorCount + r.warningCount);
    const p = this.prog;
    const old = p.map;
    if (p.fromEditor) p.map = this.asmed.map;
    const info = this.asmInfo();
    if ($("asminfo").textContent !== info) $("asminfo").textContent = info;  // a live region: said once
    const typed = !!this.typed;
    this.typed = false;
    this.emit("assembled", {old, edited: p.fromEditor && was !== this.asmed, typed});
    return this.asmed;
  }

  asmInfo() {
    const a = this.asmed, w = a.warningCount;
    if (a.errorCount) {
      const e = firstError(a);
      return `${plural(a.errorCount, "error")}: line ${e.line}: ${e.message}`;
    }
    return `${plural(a.bytes.length, "byte")}${w ? `, ${plural(w, "warning")}` : ""}`;
  }

  // The editor's program for a run, or null (and the status line says
  // why) when its source has errors.
  editorProgram(nothing = "nothing run") {
    const r = this.assembleNow();
    const e = r.errorCount && firstError(r);
    if (e) {
      this.status(`${this.srcName}: ${this.asmInfo()} — ${nothing}`);
      this.editor.goto(e.line);
      return null;
    }
    this.prog.bytes = r.bytes;
    this.prog.map = r.map;
    return r;
  }
}
