// The page: writing or choosing a program, running it in the terminal, the
// link that carries it, saving its output, and the window.tamrel API.
import {Screen, sends} from "./term.js";
import {Runner, keepMax} from "./runner.js";
import {Debugger} from "./debug.js";
import {count, download, copyText} from "./util.js";
import * as src from "./source.js";

const $ = (id) => document.getElementById(id);
const maxCom = 0xffff;

const screen = new Screen($("term"));
// The program: its image and name; fromEditor when it is the editor's
// (assembled from its text at each run), with map the source line of each
// image byte (null when the image has no source).
const prog = {bytes: null, name: "", fromEditor: false, map: null};
let inputFile = null;  // the input box's bytes, when a file or an example's input gave them
let inputExact = true; // whether the box's text is those bytes (as UTF-8)
let examples = [];     // the Example list: {name, asm, in}
let ctrl = false;      // the on-screen Ctrl key is down
let shownLater = 0;    // the status line's pending change
let opened = false;    // a program or source has been put in (else the editor opens the last visit's)

const runner = new Runner((event, detail) => {
  debug.event(event, detail);
  if (event === "out") screen.feed(detail.bytes, detail.own, detail.skipped);
  else if (event === "state") {
    shown(detail);
    tell({tamrel: "state", state: detail});
  }
  else if (event === "idle") {
    clearTimeout(shownLater);
    status("an endless loop: it writes and reads nothing more (Stop ends it)");
  }
  else if (event === "end") {
    ended(detail);
    if (host) tell({tamrel: "ended", how: detail.how, output: detail.output});
  }
});

const debug = new Debugger(runner, $("debugger"), () => runner.name);
// The editor loads while a link's program already runs: until then its
// text waits here.
let editor = {
  t: "", text() { return this.t; }, setText(t) { this.t = t; },
  diagnostics() {}, breaks() {}, here() {}, goto() {}, focus() {},
};
async function loadEditor() {
  const {Editor} = await import("./editor.js");
  const e = new Editor($("editor"), {change: edited, gutter: gutterBreak, f9: gutterBreak});
  e.setText(editor.text());
  editor = e;
  if (asmed) assembleNow();
}
// The editor and the assembler load once the page says so (go): at once,
// or after a link's program has started.
let go;
const tools = new Promise((resolve) => (go = resolve)).then(() => Promise.all([src.ready(), loadEditor()]));
let asmTimer = 0;   // the assembly after the last keystroke, pending
let asmed = null;   // the last assembly: {text, bytes, errors, map}
let srcName = "hello.asm";
// Inside another page's frame the page takes the focus only once it has
// it (a click into it), never from its host.
const framed = window.top !== window;
const mayFocus = () => !framed || document.hasFocus();

function status(text) {
  $("status").textContent = text;
}

// The status line follows the state; a change between running and waiting
// for a key is shown once it has lasted 100 ms, so that typing changes no
// part of the page but the terminal (a change would make the browser hold
// the worker's echo until it has drawn a frame).
function shown(state) {
  clearTimeout(shownLater);
  const busy = state === "running" || state === "key";
  if (busy && !$("stop").disabled) shownLater = setTimeout(() => showState(runner.state), 100);
  else showState(state);
}

function showState(state) {
  $("stop").disabled = !(state === "running" || state === "key");
  $("save").disabled = state === "idle";
  // A debug run stands still between steps: the debugger's own line says where.
  const name = runner.name || "tamrel";  // the run's own, whatever was loaded since
  if (state === "running") status(debug.active ? `${name} in the debugger` : `running ${name}…`);
  if (state === "key") status(`${name} waits for a key`);
}

function ended(result) {
  const more = runner.count > keepMax ? "; the first 64 MiB are kept for Save output" : "";
  status(`${result.how} — ${count(runner.count)} bytes written in ${runner.ms.toFixed(0)} ms${more}`);
}

// ------------------------------------------------------------ programs
// Loading a program ends the run that goes on: a run's status and its
// saved files are always its own.
// A .com's disassembly (which assembles back to it) goes into the editor,
// so the debugger can mark its lines.
function load(bytes, name) {
  runner.stop();
  opened = true;
  debug.forget();
  prog.bytes = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  prog.name = name || "program.com";
  prog.fromEditor = false;
  prog.map = null;
  const over = prog.bytes.length > maxCom ? ": COM file size over(64kB)." : "";
  status(`${prog.name}: ${count(prog.bytes.length)} bytes${over}`);
  srcName = prog.name.replace(/\.com$/i, "") + ".asm";
  const image = prog.bytes;
  const show = () => {
    if (prog.bytes !== image) return;  // another program came meanwhile
    if (over) {
      editor.setText(`; ${prog.name}: ${count(image.length)} bytes, over 64 KiB: not shown\n`);
      return;
    }
    editor.setText(src.disassemble(image));
    const r = assembleNow();
    if (same(r.bytes, image)) prog.map = r.map;
  };
  if (src.loaded()) show();
  else tools.then(show);  // a link's program, opened before the assembler had loaded
}

// A source: it goes into the editor and is the program from now on.
// Like a .com, it ends the run that goes on.
function loadSource(text, name) {
  runner.stop();
  opened = true;
  debug.forget();
  srcName = name || "program.asm";
  editor.setText(text);
  fromEditor();
  assembleNow();
  status(`${prog.name}: ${asmInfo()}`);
}

function fromEditor() {
  prog.fromEditor = true;
  prog.name = srcName.replace(/\.asm$/i, "") + ".com";
}

// A keystroke: the editor's program is the program, assembled once the
// typing pauses.
function edited(text) {
  fromEditor();
  clearTimeout(asmTimer);
  asmTimer = setTimeout(assembleNow, 50);
  try {
    localStorage.setItem("tamrel.source", text);
    localStorage.setItem("tamrel.name", srcName);
  } catch (e) { /* storage may be off: the text stays in the editor */ }
}

// Assembles the editor's text (unless that text was the last one
// assembled): marks its diagnostics and gives the result.
function assembleNow() {
  clearTimeout(asmTimer);
  asmTimer = 0;
  const text = editor.text();
  // The same text as the last assembled (an edit undone): its marks again,
  // since the edits between moved them.
  const was = asmed;
  if (!asmed || asmed.text !== text) asmed = {text, ...src.assemble(text)};
  editor.diagnostics(asmed.errors);
  if (prog.fromEditor) {
    const old = prog.map;
    prog.map = asmed.map;
    if (was !== asmed && !debug.session) moveBreaks(old);
  }
  $("asminfo").textContent = asmInfo();
  markBreaks();
  return asmed;
}

const plural = (n, one) => `${count(n)} ${one}${n === 1 ? "" : "s"}`;

function asmInfo() {
  const e = asmed.errors.filter((d) => d.severity === "error");
  const w = asmed.errors.length - e.length;
  if (e.length) return `${plural(e.length, "error")}: line ${e[0].line}: ${e[0].message}`;
  return `${plural(asmed.bytes.length, "byte")}${w ? `, ${plural(w, "warning")}` : ""}`;
}

// The editor's program for a run, or null (and the status line says why)
// when its source has errors.
function editorProgram(nothing = "nothing run") {
  const r = assembleNow();
  const e = r.errors.find((d) => d.severity === "error");
  if (e) {
    status(`${srcName}: ${asmInfo()} — ${nothing}`);
    editor.goto(e.line);
    return null;
  }
  prog.bytes = r.bytes;
  prog.map = r.map;
  return r;
}

// ---------------------------------------------------- source lines
// The map of the debug run's program while the editor holds the text it
// came from; else the program's.
let run_ = {map: null, text: null};
const lineMap = () => (debug.session && editor.text() === run_.text ? run_.map : prog.map);

// The first image offset of a source line.
function firstByte(line) {
  const m = lineMap();
  if (!m) return -1;
  for (let i = 0; i < m.length; ++i) if (m[i] === line) return i;
  return -1;
}

function gutterBreak(line) {
  if (prog.fromEditor) assembleNow();
  const off = firstByte(line);
  if (off < 0) return status(`line ${line} gives no byte: no breakpoint there`);
  debug.toggle(off);
}

const lineStart = (m, b) => b < m.length && m[b] && (b === 0 || m[b - 1] !== m[b]);

// An edit: the breakpoints at a line's first byte follow their lines (as
// the gutter's marks do) to the new image's offsets; the others stay.
function moveBreaks(old) {
  const lines = editor.breakLines();
  const bps = [...debug.breakpoints];
  if (!lines.length && !(old && bps.some((b) => lineStart(old, b)))) return;
  const next = new Set(bps.filter((b) => !(old && lineStart(old, b))));
  for (const l of lines) {
    const off = firstByte(l);
    if (off >= 0) next.add(off);
  }
  if (next.size === bps.length && bps.every((b) => next.has(b))) return;
  debug.breakpoints.clear();
  for (const b of next) debug.breakpoints.add(b);
}

// The breakpoints at the first byte of a line, marked in the gutter.
function markBreaks() {
  const m = lineMap();
  const lines = [];
  if (m) for (const b of debug.breakpoints) if (lineStart(m, b)) lines.push(m[b]);
  editor.breaks(lines);
}

// The debugger stopped (or its run ended): the next instruction's line.
function markHere() {
  const m = debug.session && editor.text() === run_.text ? run_.map : null;
  const at = debug.at;
  editor.here(debug.active && m && at >= 0 && at < m.length ? m[at] : 0);
}

function sourceLine() {
  const m = debug.session && editor.text() === run_.text ? run_.map : null;
  const at = debug.at;
  return debug.active && !debug.busy && m && at >= 0 && at < m.length && m[at] ? m[at] : null;
}


function inputBytes() {
  if (inputFile) return inputFile;
  const t = $("input").value;
  return t === "" ? null : new TextEncoder().encode(t);
}

// An input or a program as the API takes it: a string (input only, as
// UTF-8), a Uint8Array, an ArrayBuffer or an array of bytes. Anything else
// is a TypeError, not bytes made up from it (a number as that many NULs).
function toBytes(input, text = true) {
  if (input === undefined || input === null) return null;
  if (text && typeof input === "string") return new TextEncoder().encode(input);
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer || Array.isArray(input)) return new Uint8Array(input);
  throw new TypeError(`${text ? "an input is a string or" : "a program is"} bytes (a Uint8Array, an ArrayBuffer or an array): ${typeof input}`);
}

// Runs the loaded program (or, with none, tamrel without an argument: the
// banner); input null means the keys typed into the terminal. A debug
// run stops before the first instruction, in the debugger.
function run(input, debugged = false) {
  if (prog.fromEditor && !editorProgram())
    return Promise.resolve({how: "the source has errors: nothing run", output: new Uint8Array(0)});
  run_ = {map: prog.map, text: editor.text(), com: prog.bytes, name: prog.name, input};
  return start(prog.bytes, prog.name, input, debugged);
}

function start(com, name, input, debugged) {
  screen.reset();
  if (mayFocus()) screen.term.focus();
  runner.name = com ? name : "";
  host = hostNext;  // a run begun here, not by a host's message, is told to no host
  hostNext = null;
  const done = runner.run(com, input, debugged && !!com);
  debug.begin(debugged && com);  // after the run before it has ended
  showState(runner.state);
  return done;
}

// An example opens as its source (as its disassembly when it has none),
// with its input when it has one.
async function example(e) {
  if (e.asm) {
    const r = await fetch(`examples/${e.name}.asm`);
    loadSource(await r.text(), `${e.name}.asm`);
  } else {
    const r = await fetch(`examples/${e.name}.com`);
    load(new Uint8Array(await r.arrayBuffer()), `${e.name}.com`);
  }
  const i = e.in ? await fetch(`examples/${e.name}.in`) : null;
  setInput(i && i.ok ? new Uint8Array(await i.arrayBuffer()) : null);
}

// The input box shows bytes as text but keeps them exact (a textarea
// would make each CR LF an LF) until they are edited.
function setInput(bytes) {
  inputFile = bytes && bytes.length ? bytes : null;
  $("inputname").textContent = "";
  $("input").value = inputFile ? new TextDecoder().decode(inputFile) : "";
  inputExact = !inputFile || same(new TextEncoder().encode($("input").value), inputFile);
  if (inputFile) $("inputbox").open = true;
}

function same(a, b) {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

async function fileBytes(file) {
  return new Uint8Array(await file.arrayBuffer());
}

// ---------------------------------------------------------------- link
function b64url(bytes) {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// base64url (RFC 4648 section 5) or ordinary base64, padded or not; null
// when text is neither.
function unb64(text) {
  if (!/^[A-Za-z0-9+/_-]*={0,2}$/.test(text)) return null;
  const t = text.replace(/=+$/, "").replace(/-/g, "+").replace(/_/g, "/");
  if (t.length % 4 === 1) return null;
  try {
    return Uint8Array.from(atob(t + "==".slice(0, (4 - (t.length % 4)) % 4)), (c) => c.charCodeAt(0));
  } catch (e) {
    return null;
  }
}

// The page's address with the program and its input: #src= when the
// program is the editor's (a promise: the compression runs
// asynchronously), else #com=; with no program loaded, the page's own
// address, which opens the banner.
function link() {
  if (prog.fromEditor && encoder.encode(editor.text()).length > src.srcMax) {
    // More source than a link's src= may hold: the link carries the image.
    const r = editorProgram("no link made");
    if (!r) return null;
    return withInput(`#com=${b64url(r.bytes)}`);
  }
  if (prog.fromEditor) return src.packSource(editor.text()).then((s) => withInput(`#src=${b64url(s)}`));
  if (!prog.bytes) return location.href.replace(/#.*$/, "");
  return withInput(`#com=${b64url(prog.bytes)}`);
}

function withInput(hash) {
  const input = inputBytes();
  if (input) hash += `&in=${b64url(input)}`;
  return location.href.replace(/#.*$/, "") + hash;
}

// The fragment's fields, as written: a "+" stays a "+" (URLSearchParams
// would make it a space).
function fields(hash) {
  const f = new Map();
  for (const part of hash.replace(/^#/, "").split("&")) {
    const i = part.indexOf("=");
    if (i < 0) continue;
    try {
      f.set(part.slice(0, i), decodeURIComponent(part.slice(i + 1)));
    } catch (e) {
      f.set(part.slice(0, i), "\0");  // no base64 either
    }
  }
  return f;
}

// #com=IMAGE[&in=INPUT], or #src=SOURCE[&in=INPUT] (the source's UTF-8,
// deflate-raw): loads the program and runs it with that input. A link
// with a field that is no base64 loads and runs nothing. A true promise
// when the hash held a link.
async function fromHash() {
  const f = fields(location.hash);
  if (!f.has("com") && !f.has("src") && !f.has("in")) return false;
  const refuse = (why) => {
    runner.stop();
    status(why);
    go();
    if (!opened) openLast();  // the page as it opens with no link
    return true;
  };
  if (!f.has("com") && !f.has("src")) return refuse("the link gives an input (in=) but no program (com=) or source (src=): nothing was run");
  const field = f.has("src") ? "src" : "com";
  const packed = unb64(f.get(field));
  const input = f.has("in") ? unb64(f.get("in")) : null;
  if (!packed || (f.has("in") && !input)) {
    const what = !packed ? (field === "src" ? "source (src=)" : "program (com=)") : "input (in=)";
    return refuse(`the link's ${what} is not base64 or base64url: nothing was loaded`);
  }
  if (field === "src") {
    let text;
    try {
      text = await src.unpackSource(packed);
    } catch (e) {
      return refuse(`the link's source cannot be read: ${e.reason || "it is not deflate-raw UTF-8"}: nothing was loaded`);
    }
    go();
    await tools;
    loadSource(text, "link.asm");
  } else {
    load(packed, "link.com");
  }
  setInput(input);
  const done = run(inputBytes());
  Promise.race([done, new Promise((r) => setTimeout(r, 300))]).then(go);
  return true;
}

// ---------------------------------------------------------------- keys
// The terminal sends what an xterm sends for each key, and the run reads
// those bytes as tamrel reads a terminal's (src/console/keys.cpp): a key gives
// the codes it gives natively, and one that gives none there (Shift+Up,
// Ctrl+Left, …) gives none here. The on-screen Ctrl makes the next letter
// typed its control code.
const encoder = new TextEncoder();

function send(bytes) {
  if (runner.state === "running" || runner.state === "key") runner.keys(bytes);
}

function setCtrl(on) {
  ctrl = on;
  $("ctrl").setAttribute("aria-pressed", String(on));
}

screen.term.attachCustomKeyEventHandler((ev) => {
  if (ev.ctrlKey && !ev.altKey && (ev.key === "c" || ev.key === "C")) {
    if (screen.term.hasSelection()) return false;  // the browser copies it
    if (ev.type === "keydown") runner.stop();
    ev.preventDefault();
    return false;
  }
  // Shift+Tab is no key: it takes the focus back out of the terminal.
  if (ev.key === "Tab" && ev.shiftKey && !ev.ctrlKey && !ev.altKey && !ev.metaKey) return false;
  if (ctrl && /^[a-z]$/i.test(ev.key) && !ev.ctrlKey && !ev.altKey && !ev.metaKey) {
    if (ev.type === "keydown") {
      setCtrl(false);
      send(Uint8Array.of(ev.key.toUpperCase().charCodeAt(0) - 0x40));
    }
    ev.preventDefault();
    return false;
  }
  return true;
});
screen.term.onData((text) => send(encoder.encode(text)));

for (const b of $("keys").querySelectorAll("button")) {
  b.addEventListener("mousedown", (e) => e.preventDefault());  // the terminal keeps the focus
  b.addEventListener("click", () => {
    const k = b.dataset.key;
    if (k === "Ctrl") return setCtrl(!ctrl);
    send(encoder.encode(sends[k]));
    screen.term.focus();
  });
}

// ------------------------------------------------------------- controls
$("run").onclick = () => run(inputBytes());
$("debug").onclick = () => run(inputBytes(), true);
$("stop").onclick = () => runner.stop();
$("page").onchange = () => screen.setPage($("page").value);
$("open").onclick = () => $("file").click();
$("openinput").onclick = () => $("inputfile").click();
$("examples").onchange = () => {
  const e = examples.find((x) => `${x.name}.com` === $("examples").value);
  if (e) example(e);
};
$("file").onchange = async () => {
  const f = $("file").files[0];
  if (f) openFile(f);
};

// A .asm opens as a source, anything else as a .com.
// A source that is no UTF-8 (a CP932 one, say) opens with each byte that
// is not as U+FFFD, and the status line says so: its bytes differ from
// the file's there, which tamrel-asm would keep.
async function openFile(f) {
  if (!/\.asm$/i.test(f.name)) return load(await fileBytes(f), f.name);
  const bytes = await fileBytes(f);
  let text, utf8 = true;
  try {
    text = new TextDecoder("utf-8", {fatal: true}).decode(bytes);
  } catch (e) {
    text = new TextDecoder().decode(bytes);
    utf8 = false;
  }
  loadSource(text, f.name);
  if (!utf8)
    status(`${$("status").textContent} — ${f.name} is not UTF-8 text: its bytes that are no UTF-8 show as \ufffd, ` +
           `and assemble and save as its UTF-8, EF BF BD (tamrel-asm keeps the file's bytes)`);
}

$("saveasm").onclick = () => download(editor.text(), srcName, "text/plain");
$("savecom").onclick = () => {
  if (!prog.fromEditor) return download(prog.bytes || new Uint8Array(0), prog.name);
  const r = editorProgram("nothing saved");
  if (r) download(r.bytes, prog.name);
};
$("input").oninput = () => {
  // Edited, the box's text is the input, as UTF-8 with LF line ends.
  if (inputFile && !inputExact)
    status(`the input is now the edited text (${count(new TextEncoder().encode($("input").value).length)} bytes as UTF-8): ` +
           `the file's bytes that are no UTF-8 text, or its CR LF line ends, are gone`);
  inputFile = null;
  inputExact = true;
  $("inputname").textContent = "";
};
$("inputfile").onchange = async () => {
  const f = $("inputfile").files[0];
  if (!f) return;
  inputFile = await fileBytes(f);
  inputExact = false;
  $("input").value = "";
  $("inputname").textContent = `${f.name}: ${count(inputFile.length)} bytes`;
};
$("copy").onclick = async () => {
  const l = link();
  if (l === null) return;  // the source has errors: the status line says so
  const url = typeof l === "string" ? l : await l;
  $("link").value = url;
  $("link").hidden = false;
  $("link").select();
  const big = prog.fromEditor && !url.includes("#src=")
    ? `: the source is over ${count(src.srcMax)} bytes, more than a link carries, so the link carries the program it assembles to (com=)` : "";
  status(((await copyText(url)) ? "link copied" : "the link is below: copy it from there") + big);
};
$("save").onclick = () => download(runner.output(), (runner.name || "tamrel").replace(/\.com$/i, "") + ".out");

document.addEventListener("dragover", (e) => {
  e.preventDefault();
  document.body.classList.add("dragging");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
document.addEventListener("drop", async (e) => {
  e.preventDefault();
  document.body.classList.remove("dragging");
  const f = e.dataTransfer.files[0];
  if (f) openFile(f);
});
window.addEventListener("hashchange", fromHash);

// ------------------------------------------------------------------ API
window.tamrel = {
  load: (bytes, name) => load(toBytes(bytes ?? 0, false), name),
  run: (opts = {}) => run(toBytes(opts.input), opts.debug),
  source: (text) => {
    if (text === undefined) return editor.text();
    loadSource(String(text), srcName);
    return editor.text();
  },
  assemble: (text) => src.assemble(String(text)),
  line: () => sourceLine(),
  back: () => debug.back(),
  stop: () => runner.stop(),
  output: () => runner.output(),
  screen: () => screen.lines(),
  state: () => runner.state,
  // For tests and benchmarks: bytes written by the run so far, whether
  // all of them have been drawn, and the run's end on the page's clock.
  count: () => runner.count,
  kept: () => runner.keptLen,
  drawn: () => screen.idle(),
  endedAt: () => runner.ended,
  memory: () => runner.memory,  // the wasm memory the last run ended with
  _term: screen.term,
  ...debug.api(),  // step, cont, pause, regs, breakpoints
};

// ------------------------------------------------ messages from a host
// A page on any origin that embeds this one in a frame drives it with
// messages (window.tamrel is for scripts of this page's own origin):
//   {tamrel: "load", com, name}      loads a program (bytes)
//   {tamrel: "run", com?, input?, id?}  loads com when given, and runs
//   {tamrel: "stop"}
// and hears, as the sender of the last "run": {tamrel: "state", state, id}
// at each change and {tamrel: "ended", how, output, id} at the end.
let host = null;  // {source, origin, id} of the run's sender, when a host began it
let hostNext = null;  // ... of the run about to begin

function tell(m) {
  if (host && host.source) host.source.postMessage({...m, id: host.id}, host.origin === "null" ? "*" : host.origin);
}

window.addEventListener("message", (e) => {
  const m = e.data;
  if (!m || typeof m !== "object" || typeof m.tamrel !== "string" || e.source === window) return;
  const bytes = (v) => (v instanceof Uint8Array ? v : v instanceof ArrayBuffer || Array.isArray(v) ? new Uint8Array(v) : null);
  const given = (v) => v !== undefined && v !== null;
  // A com or input of another kind (a string, an object from JSON, …) is
  // refused: running what was loaded before would answer for another program.
  const wrong = (what) => {
    const why = `the host's ${what} is not bytes (a Uint8Array, an ArrayBuffer or an array of bytes): nothing was ${m.tamrel === "load" ? "loaded" : "run"}`;
    status(why);
    if (m.tamrel === "run" && e.source)
      e.source.postMessage({tamrel: "ended", how: why, output: new Uint8Array(0), id: m.id === undefined ? null : m.id},
                           e.origin === "null" ? "*" : e.origin);
  };
  if (m.tamrel === "load") {
    if (!bytes(m.com)) return wrong("com");
    load(bytes(m.com), typeof m.name === "string" ? m.name : "program.com");
  } else if (m.tamrel === "run") {
    if (given(m.com) && !bytes(m.com)) return wrong("com");
    if (given(m.input) && typeof m.input !== "string" && !bytes(m.input)) return wrong("input");
    if (bytes(m.com)) load(bytes(m.com), typeof m.name === "string" ? m.name : "program.com");
    runner.stop();  // its end goes to the host before, under its own id
    hostNext = {source: e.source, origin: e.origin, id: m.id === undefined ? null : m.id};
    const input = typeof m.input === "string" ? toBytes(m.input) : bytes(m.input);
    run(input);
  } else if (m.tamrel === "stop") {
    runner.stop();
  }
});

fetch("examples/examples.json")
  .then((r) => r.json())
  .then((list) => {
    examples = list;
    for (const e of list) $("examples").add(new Option(`${e.name}${e.asm ? ".asm" : ".com"}`, `${e.name}.com`));
  })
  .catch(() => {});

debug.onBreaks = markBreaks;
// A step back from a debug run's end: the same program and input again.
debug.onRerun = () => {
  start(run_.com, run_.name, run_.input, true);
};
debug.onStop = markHere;
// A step back: the screen shows what the run had written by then (of a
// long output, its last 64 KiB, much more than a screen holds).
debug.onBack = (count) => {
  if (count >= runner.count) return;
  runner.back(count);
  screen.reset();
  const out = runner.last(1 << 16);
  if (out.length) screen.feed(out, 0, 0);
};

// A link's program runs at once (its source shown once the editor has
// loaded); else (and after a link that loads nothing) the editor opens
// the last visit's source, or hello on the first, and the terminal shows
// the banner.
async function openLast() {
  await tools;
  if (opened) return;  // a program came meanwhile
  let saved = null;
  try {
    saved = localStorage.getItem("tamrel.source");
    if (saved !== null) srcName = localStorage.getItem("tamrel.name") || "program.asm";
  } catch (e) { /* no storage: hello */ }
  opened = true;
  editor.setText(saved === null ? src.hello : saved);
  fromEditor();
  assembleNow();
}

if (!(await fromHash())) {
  go();
  await openLast();
  start(null, "", null, false);  // the banner; the editor's program waits for Run
}

