// An exercise opened by a link (#ex=EXERCISE: the deflate-raw of its
// JSON's UTF-8, in base64url, as #src= carries a source; doc/exercises.md):
// its title and text beside the editor (#exercise), its starter in the
// editor, Check (every test, by the checker of check.js, each verdict with
// the expected and received bytes side by side) and Reset. The student's
// work is kept per exercise (localStorage, keyed by the exercise's text,
// or by &store=NAME), and opening the same link again never overwrites it.
import {fields, unb64, b64url, pageAddress} from "./link.js";
import {counted} from "./check.js";
import {inputBytes} from "./input.js";
import {plural} from "./util.js";
import {lessons, fileHash, known, lessonOf} from "./lesson.js";
import * as src from "./source.js";

const $ = (id) => document.getElementById(id);
const srcName = "exercise.asm";  // the editor's name for an exercise's work

// A short name for a text: two 32-bit hashes of it (FNV-1a and djb2), in hex.
function digest(text) {
  let a = 0x811c9dc5, b = 5381;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    a = Math.imul(a ^ c, 0x01000193) >>> 0;
    b = (Math.imul(b, 33) + c) >>> 0;
  }
  return a.toString(16).padStart(8, "0") + b.toString(16).padStart(8, "0");
}

// The key of an exercise's work in the browser's storage.
const keyOf = (text, name) => `tamrel.exercise.${name !== null ? "store." + name : digest(text)}`;

// Bytes as the format's string of U+0000..U+00FF, one character each.
function byteText(b) {
  let s = "";
  for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
  return s;
}

const testLimit = {instructions: 10_000_000, output: 1 << 20};  // a test's defaults
const madeOutput = 4096;  // a made test of a run that reaches a limit wants no more bytes than this

const store = {
  get(key) {
    try {
      return localStorage.getItem(key);
    } catch (e) {
      return null;  // no storage: the starter
    }
  },
  set(key, text) {
    try {
      if (text === null) localStorage.removeItem(key);
      else localStorage.setItem(key, text);
    } catch (e) { /* storage may be off: the work stays in the editor */ }
  },
};

// ------------------------------------------------------------ the text
// The text's small Markdown subset as DOM nodes, never as HTML:
// paragraphs (split by blank lines), lists ("- ", "* " or "1. " lines),
// `code`, *emphasis* or _emphasis_ and **strong**.
function inline(parent, text) {
  const re = /`([^`]+)`|\*\*([^*]+)\*\*|\*([^*]+)\*|_([^_\s][^_]*)_/g;
  let at = 0;
  for (const m of text.matchAll(re)) {
    if (m.index > at) parent.append(text.slice(at, m.index));
    const el = document.createElement(m[1] !== undefined ? "code" : m[2] !== undefined ? "strong" : "em");
    el.textContent = m[1] ?? m[2] ?? m[3] ?? m[4];
    parent.append(el);
    at = m.index + m[0].length;
  }
  if (at < text.length) parent.append(text.slice(at));
}

export function renderText(el, text) {
  el.replaceChildren();
  for (const block of text.split(/\n[ \t]*\n/)) {
    let list = null, para = null;
    for (const line of block.split("\n")) {
      const item = /^\s*(?:([-*])|(\d+)\.)\s+(.*)$/.exec(line);
      if (item) {
        const kind = item[1] ? "UL" : "OL";
        if (!list || list.tagName !== kind) el.append((list = document.createElement(kind)));
        const li = document.createElement("li");
        inline(li, item[3]);
        list.append(li);
        para = null;
      } else if (line.trim()) {
        if (list && /^\s/.test(line) && list.lastChild) {  // an item's next line
          inline(list.lastChild, " " + line.trim());
          continue;
        }
        list = null;
        if (para) para.append(" ");
        else el.append((para = document.createElement("p")));
        inline(para, line.trim());
      }
    }
  }
}

// ------------------------------------------------------------ verdicts
// Bytes (a string of U+0000..U+00FF) as C's escapes, as tamrel-check's
// lines give them.
function shown(s) {
  let t = "";
  for (const ch of s) {
    const c = ch.charCodeAt(0);
    t += ch === "\\" ? "\\\\" : c === 10 ? "\\n" : c === 13 ? "\\r" : c === 9 ? "\\t"
      : c >= 0x20 && c < 0x7f ? ch : `\\x${c.toString(16).padStart(2, "0")}`;
  }
  return t;
}

// One side of a first difference: the bytes around it, the one that
// differs marked (an empty mark where that side has ended).
function side(caption, bytes, at) {
  const fig = document.createElement("figure");
  const cap = document.createElement("figcaption");
  cap.textContent = caption;
  const pre = document.createElement("pre");
  const mark = document.createElement("mark");
  mark.textContent = at < bytes.length ? shown(bytes[at]) : "(end)";
  pre.append(shown(bytes.slice(0, at)), mark, shown(bytes.slice(at + 1)));
  fig.append(cap, pre);
  return fig;
}

const hex = (v, n) => "0x" + v.toString(16).padStart(n, "0");

function verdict(r, test) {
  const li = document.createElement("li");
  li.className = r.pass ? "pass" : "fail";
  const head = document.createElement("p");
  const word = document.createElement("strong");
  word.textContent = r.pass ? "pass" : "FAIL";
  head.append(word, " ", r.test === null ? "the program" : r.test);
  li.append(head);
  const note = (text) => {
    const p = document.createElement("p");
    p.textContent = text;
    li.append(p);
  };
  if (r.end === "asm-error") {
    note("it does not assemble:");
    const ul = document.createElement("ul");
    for (const e of r.errors) {
      const x = document.createElement("li");
      x.textContent = `line ${e.line}, column ${e.col}: ${e.severity}: ${e.message}`;
      ul.append(x);
    }
    li.append(ul);
    return li;
  }
  if (r.at === null) {
    note(`nothing was run: ${r.end}`);
    return li;
  }
  const want = test && test.end ? test.end : "terminated";
  note(`ended ${r.end}${r.end === want ? "" : `, expected ${want}`}: ${r.instructions} instructions, ${r.bytes} bytes written`);
  const d = r.first_difference;
  if (d) {
    note(`the output differs at byte ${d.offset}:`);
    const sides = document.createElement("div");
    sides.className = "sides";
    sides.append(side("expected", d.expected, d.offset - d.from), side("received", d.received, d.offset - d.from));
    li.append(sides);
  }
  if (r.regs && test && test.regs) {
    for (const [name, v] of Object.entries(r.regs)) {
      const w = Number(test.regs[name]);
      const n = /[lh]$/.test(name) ? 2 : 4;  // al..bh: a byte
      if (v !== w) note(`${name} = ${hex(v, n)}, expected ${hex(w, n)}`);
    }
  }
  return li;
}

// --------------------------------------------------------- the exercise
export class Exercise {
  // page: {program (program.js), status(text), check(exercise text) (a
  // promise of the results), tools() (a promise: the editor and the
  // assembler have loaded)}.
  constructor(page) {
    this.page = page;
    this.ex = null;     // the open exercise: {text, data, key, packed}
    $("ex-check").onclick = () => this.check();
    $("ex-reset").onclick = () => this.reset();
    this.made = null;  // the status line's words once a made test's exercise has opened
    this.menu();
    page.program.on("assembled", () => this.keep());
    window.addEventListener("pagehide", () => this.keep());
  }

  // The open exercise's JSON text, or null.
  current() {
    return this.ex ? this.ex.text : null;
  }

  // Opens the exercise of hash: null when it holds none (and the panel
  // closes), {why} when it cannot be read (nothing is opened), else
  // {exercise: true}.
  async open(hash) {
    const f = fields(hash);
    if (!f.has("ex")) {
      this.close();
      return null;
    }
    const why = (w) => {
      if (!this.ex) this.close();  // its pane was shown for the link (boot.js)
      return {why: `the link's exercise (ex=) ${w}: nothing was opened`};
    };
    const packed = unb64(f.get("ex"));
    if (!packed) return why("is not base64 or base64url");
    let text, data;
    try {
      text = await src.unpackSource(packed);
    } catch (e) {
      return why(`cannot be read: ${e.reason || "it is not deflate-raw UTF-8"}`);
    }
    try {
      data = JSON.parse(text);
    } catch (e) {
      return why("is not JSON");
    }
    if (!data || typeof data !== "object" || !Array.isArray(data.tests)) return why("is no exercise (no tests)");
    const str = (v) => (typeof v === "string" ? v : "");
    const name = f.has("store") ? f.get("store").slice(0, 200) : null;
    const key = keyOf(text, name);
    await this.page.tools();
    const ex = (this.ex = {text, data, key, packed, store: name, file: known(text)});
    $("ex-title").textContent = str(data.title) || "Exercise";
    renderText($("ex-text"), str(data.text));
    $("ex-results").replaceChildren();
    $("exercise").hidden = false;
    delete document.documentElement.dataset.opens;
    const saved = store.get(key);
    this.page.program.loadSource(saved !== null ? saved : str(data.starter), srcName);
    this.shown(true);
    $("examples").value = "";
    if (!ex.file) {
      lessonOf(text).then((file) => {
        if (this.ex !== ex) return;
        ex.file = file;
        this.shown();
      });
    }
    this.page.status(this.made || (saved !== null ? "your saved work on this exercise is in the editor: Reset gives the starter"
                                                  : "the exercise's starter is in the editor: Check runs its tests"));
    this.made = null;
    return {exercise: true};
  }

  close() {
    this.ex = null;
    this.shown();
    $("exercise").hidden = true;
    delete document.documentElement.dataset.opens;
  }

  // The editor's text as the student's work, while the editor holds it
  // (not a program opened since); the starter itself is no work to keep.
  keep() {
    const ex = this.ex, program = this.page.program;
    if (!ex || !program.prog.fromEditor || program.srcName !== srcName) return;
    const text = program.editor.text();
    store.set(ex.key, text === (ex.data.starter || "") ? null : text);
  }

  async check() {
    if (!this.ex) return;
    const ex = this.ex, button = $("ex-check");
    button.disabled = true;
    $("ex-results").replaceChildren();
    this.page.status("checking…");
    try {
      const results = await this.page.check(ex.text);
      if (this.ex !== ex) return;
      const ul = document.createElement("ul");
      results.forEach((r, i) => ul.append(verdict(r, r.test === null ? null : ex.data.tests[i])));
      $("ex-results").replaceChildren(ul);
      const passed = results.filter((r) => r.pass).length;
      this.page.status(`${passed} of ${ex.data.tests.length} tests passed`);
    } catch (e) {
      this.page.status(e.message);
    } finally {
      button.disabled = false;
    }
  }

  reset() {
    if (!this.ex) return;
    if (!window.confirm("Put the exercise's starter in the editor? Your work on this exercise is lost.")) return;
    store.set(this.ex.key, null);
    this.page.program.loadSource(this.ex.data.starter || "", srcName);
    this.shown(true);
    $("ex-results").replaceChildren();
    this.page.status("the exercise's starter is in the editor");
  }

  // The course's lessons (lesson.js) in the Lesson menu beside the
  // examples, and Make a test of this run beside it (both in the page's
  // toolbar from the start, so nothing moves when the list comes). The
  // menu shows the open exercise's lesson, and "—" once another program
  // opens (an example, a file, a link) or for an exercise of no lesson.
  menu() {
    const select = $("lessons");
    $("ex-make").onclick = () => this.makeTest();
    lessons().then((list) => {
      for (const l of list) select.append(new Option(l.title, l.file));
    });
    select.onchange = () => select.value && this.lesson(select.value);
    this.away = false;  // another program has opened since the exercise's own
    this.page.program.on("loaded", () => {
      this.away = true;  // the exercise's own loads say otherwise just after
      select.value = "";
    });
  }

  // The Lesson menu to the open exercise's lesson, or "—"; ours: the
  // exercise's own program has just opened.
  shown(ours = false) {
    if (ours) this.away = false;
    $("lessons").value = (this.ex && !this.away && this.ex.file) || "";
  }

  // Opens a lesson of the course (its file in the list) as its link would.
  async lesson(file) {
    try {
      location.hash = await fileHash(file);
    } catch (e) {
      this.shown();
      this.page.status(`the lesson ${file} cannot be opened: ${e.message}`);
    }
  }

  // Make a test of this run: the editor's program run once as a test runs
  // (the checker, counted, with the Input's bytes as its keys: none, no
  // keys); its output and end become a new test of the open exercise, or
  // of a new one, which then opens with the editor's text kept as its work
  // (Copy link gives the exercise with the test).
  async makeTest() {
    const text = this.page.program.editor.text();
    const r = src.assemble(text);
    const e = r.errors.find((d) => d.severity === "error");
    if (e) return this.page.status(`the source has errors (line ${e.line}: ${e.message}): no test made`);
    const input = inputBytes() || new Uint8Array(0);
    let c, limit = null;
    try {
      c = await counted(r.bytes, input, testLimit);
      // A run that reaches a limit (a flood) is tested with a small output
      // limit, so that the exercise's link stays short.
      if (c.end === "limit" && c.output.length > madeOutput) {
        limit = {output: madeOutput};
        c = await counted(r.bytes, input, {...testLimit, ...limit});
      }
    } catch (err) {
      return this.page.status(`no test made: ${err.message}`);
    }
    const ex = this.ex;
    const data = ex ? JSON.parse(ex.text) : {title: "Exercise", text: "", starter: "", tests: []};
    const test = {name: `test ${data.tests.length + 1}`, input: byteText(input), output: byteText(c.output), end: c.end,
                  ...(limit ? {limit} : {})};
    data.tests.push(test);
    const json = JSON.stringify(data, null, 2) + "\n";
    if (new TextEncoder().encode(json).length > src.srcMax)
      return this.page.status(`the exercise with this test would be over ${plural(src.srcMax, "byte")}, more than a link carries: no test made`);
    const name = ex ? ex.store : null;
    store.set(keyOf(json, name), text);
    this.made = `${test.name} made: ended ${c.end}, ${plural(c.bytes, "byte")} written; Copy link gives the exercise with it`;
    location.hash = `ex=${b64url(await src.packSource(json))}` + (name !== null ? `&store=${encodeURIComponent(name)}` : "");
  }

  // The open exercise's link (a string), or null with none open.
  link() {
    if (!this.ex) return null;
    return `${pageAddress()}#ex=${b64url(this.ex.packed)}` + (this.ex.store !== null ? `&store=${encodeURIComponent(this.ex.store)}` : "");
  }
}
