// The page: wires its parts together and defines the window.tamrel API.
// The terminal (screen.js), the runs (runner.js), the step debugger
// (debug.js), the program and the editor (program.js), the bridge between
// source lines and offsets (lines.js), the input box (input.js), key input
// (keys.js), opening files and examples (open.js), the link (link.js), a
// link's source beside the learner's version of it (versions.js), a
// host's messages (host.js) and the status line (status.js) each own
// their part of the page.
import {Screen} from "./screen.js";
import {Runner} from "./runner.js";
import {Debugger} from "./debug.js";
import {Program} from "./program.js";
import {Lines} from "./lines.js";
import {Host, embedMode} from "./host.js";
import {keyInput} from "./keys.js";
import {inputBytes, setInput, keptInput} from "./input.js";
import {Versions} from "./versions.js";
import {readLink, copyLink} from "./link.js";
import {opening} from "./open.js";
import {status, clearNote, RunStatus} from "./status.js";
import {download, byteArray, stored, store} from "./util.js";
import {check, counted} from "./check.js";
import {panes} from "./panes.js";
import {Exercise} from "./exercise.js";
import * as src from "./source.js";
import {lessonLink, lessonHash} from "./lesson.js";
import "./protocol.js";

const $ = (id) => document.getElementById(id);
const whose = globalThis.tamrelProtocol.own;

// Inside another page's frame the page takes the focus only once it has
// it (a click into it), never from its host.
const framed = window.top !== window;
const mayFocus = () => !framed || document.hasFocus();

const screen = new Screen($("term"));
panes(screen.xterm);  // the splits, the text size, the theme and the tabs (panes.js)
const runner = new Runner();
const debug = new Debugger(runner, $("debugger"), {name: () => runner.name, terminal: $("term"), mayFocus});
const runStatus = new RunStatus(runner, debug);
runner.on("out", (d) => screen.feed(d.bytes, d.own, d.skipped));
const program = new Program({stop: () => runner.stop(), status, forget: () => debug.forget()});
const lines = new Lines(program, debug);
runner.on("end", (r) => lines.ended(r));
// The debugger's listing reads like the run's source while the editor holds it.
debug.source = () => (lines.runMap() ? {map: lines.runMap(), lines: program.editor.text().split("\n")} : null);
program.on("assembled", () => debug.inSession() && debug.relistSoon());
const versions = new Versions(program);
// An edit makes the notes in the status line stale; while a debug run
// goes on with other bytes, the line says so.
program.on("assembled", ({edited, typed}) => {
  if (!edited || !typed) return;
  const t = lines.editedNote();
  if (!t) clearNote();
  else if (t !== document.getElementById("status").textContent) status(t);
});
// The breakpoints are kept for the next visit, as the editor's text is.
try {
  debug.setBreaks(JSON.parse(stored("tamrel.breaks") || "[]"));
} catch (e) { /* none kept, or no offsets: none */ }
debug.on("breaks", () => store("tamrel.breaks", JSON.stringify(debug.breaks())));
const host = new Host({load: (bytes, name) => load(bytes, name), run: (input, sender) => runProgram(input, false, sender),
                       stop: (how, kind) => runner.stop(how, kind), status, check: (ex) => checkNow(ex),
                       image: () => (program.prog.fromEditor && program.asmed.errors.some((e) => e.severity === "error") ? null : program.prog.bytes),
                       count: counted,
                       source: (text, name) => hostSource(text, name), assemble: (text) => hostAssemble(text)},
                      runner);
keyInput(screen, runner, (ev) => debug.owns(ev));
embedMode(location.hash);

// The editor and the assembler load once the page says so (go): at once,
// or after a link's program has started.
let go;
const tools = new Promise((resolve) => (go = resolve))
  .then(() => Promise.all([src.ready(), program.loadEditor((line) => lines.toggle(line), editorRun)]));
// Ctrl+Enter and F5 in the editor run its program; while the debugger
// stands still, F5 is its Run (false: the key goes on to the debugger).
function editorRun(key) {
  if (key === "F5" && debug.stands()) return false;
  runProgram(inputBytes());
  return true;
}
const load = (bytes, name) => program.load(bytes, name, tools);
const exercise = new Exercise({program, status, check: (ex) => checkNow(ex), tools: () => (go(), tools)});
copyLink(program, () => exercise.link());
opening(program, load);
let last = null;  // the last run's program, name and input: a step back from its end runs it again

// Runs the loaded program (or, with none, tamrel without an argument: the
// banner); input null means the keys typed into the terminal. A debug
// run stops before the first instruction, in the debugger. sender: the
// host that asked for the run (host.js), else null.
function runProgram(input, debugged = false, sender = null) {
  const p = program.prog;
  if (p.fromEditor && !program.editorProgram()) {
    const errors = program.asmed.errors;
    return Promise.resolve({how: "the source has errors: nothing run", end: "asm-error", errors, output: new Uint8Array(0)});
  }
  lines.began(p.map, program.editor.text(), p.bytes);
  last = {com: p.bytes, name: p.name, input};
  return startRun(p.bytes, p.name, input, debugged, sender);
}

function startRun(com, name, input, debugged, sender = null) {
  screen.reset();
  if (mayFocus()) screen.xterm.focus();
  runner.name = com ? name : "";
  runner.stop();  // the run before ends first: its end is its own sender's
  host.began(sender);
  const done = runner.run(com, input, debugged && !!com);
  debug.begin(debugged && com);  // after the run before it has ended
  runStatus.show(runner.state);
  return done;
}

debug.on("rerun", () => startRun(last.com, last.name, last.input, true));
// A step back: the screen shows what the run had written by then (of a
// long output, its last 64 KiB, much more than a screen holds).
debug.on("back", (written) => {
  if (written >= runner.count) return;
  runner.back(written);
  screen.reset();
  const out = runner.last(1 << 16);
  if (out.length) screen.feed(out, whose.program, 0);
});

// ---------------------------------------------------------------- link
// A link loads its program (or source) and input and runs it; one that
// cannot be read loads and runs nothing. True when the hash held a link.
// Of links given one after the other, the newest wins: one still being
// read when another comes loads nothing. A link's source that was edited
// here opens as it was left, with the input kept with it.
let hashes = 0;
async function fromHash() {
  const n = ++hashes;
  // A diagnostic's link to a lesson: its exercise's link in its place.
  const lesson = lessonLink.exec(location.hash);
  if (lesson) {
    const h = await lessonHash(+lesson[1]);
    if (n !== hashes) return true;
    if (!h) {  // as a link that cannot be read
      status(`the link's lesson (lesson=) is not in the course: nothing was opened`);
      if (!exercise.current()) exercise.close();  // its pane was shown for it (boot.js)
      go();
      if (!program.opened) openLast();
      return true;
    }
    history.replaceState(null, "", h);
  }
  const hash = location.hash;
  // An exercise waits for Check or Run; one that cannot be read opens as a
  // bad link does.
  const l = (await exercise.open(hash)) || (await readLink(hash, src.unpackSource));
  if (n !== hashes) return true;
  if (!l) return false;
  if (l.why) {
    runner.stop();
    status(l.why);
    go();
    if (!program.opened) openLast();  // the page as it opens with no link
    return true;
  }
  if (l.exercise) return true;
  let ours = false;
  if (l.source !== undefined) {
    go();
    await tools;
    if (n !== hashes) return true;
    ours = versions.open(l.source, l.field, "program.asm");
  } else {
    load(l.com, "program.com");
  }
  if (!(ours && keptInput())) setInput(l.input);
  if (!l.run) {  // run=0: the program waits for Run
    go();
    status(`${program.prog.name}: opened; Run runs it`);
    return true;
  }
  const done = runProgram(inputBytes());
  Promise.race([done, new Promise((r) => setTimeout(r, 300))]).then(go);
  return true;
}

// The tests of ex (an exercise's JSON text or object; none: the open
// exercise's) on the page's program: the editor's source, or the loaded
// image.
function checkNow(ex) {
  const p = program.prog;
  if (ex === undefined || ex === null) ex = exercise.current();
  if (ex === null) return Promise.reject(new Error("no exercise is open"));
  return check(ex, p.fromEditor || !p.bytes ? {source: program.editor.text()} : {com: p.bytes});
}

// A host's source: set (text given; the editor's program from now on,
// not run) and read, once the editor and the assembler are there.
async function hostSource(text, name) {
  go();
  await tools;
  if (text !== undefined) {
    if (new TextEncoder().encode(text).length > src.srcMax) throw new RangeError("the source is over 1 MiB");
    program.loadSource(text, name ? name.slice(0, 255) : program.srcName);
  }
  return {text: program.editor.text(), name: program.srcName, errors: program.assembleNow().errors};
}

async function hostAssemble(text) {
  go();
  await tools;
  if (new TextEncoder().encode(text).length > src.srcMax) throw new RangeError("the source is over 1 MiB");
  return src.assemble(text);
}

// ------------------------------------------------------------- controls
$("run").onclick = () => runProgram(inputBytes());
$("debug").onclick = () => runProgram(inputBytes(), true);
$("stop").onclick = () => runner.stop();
$("page").onchange = () => screen.setPage($("page").value);
$("save").onclick = () => download(runner.output(), (runner.name || "tamrel").replace(/\.com$/i, "") + ".out");

window.addEventListener("hashchange", fromHash);

// ------------------------------------------------------------------ API
// An input or a program as the API takes it: a string (input only, as
// UTF-8), a Uint8Array, an ArrayBuffer or an array of bytes (integers 0
// to 255). Anything else is a TypeError, not bytes made up from it (a
// number as that many NULs, -1 as FFh, a hole or "x" as 00h).
function toBytes(input, text = true) {
  if (input === undefined || input === null) return null;
  if (text && typeof input === "string") return new TextEncoder().encode(input);
  const b = byteArray(input);
  if (b) return b;
  throw new TypeError(`${text ? "an input is a string or" : "a program is"} bytes (a Uint8Array, an ArrayBuffer or an array of integers 0 to 255): ${Array.isArray(input) ? "an array with another value" : typeof input}`);
}

window.tamrel = {
  load: (bytes, name) => load(toBytes(bytes ?? 0, false), name),
  run: (opts = {}) => runProgram(toBytes(opts.input), opts.debug),
  source: (text) => {
    if (text === undefined) return program.editor.text();
    program.loadSource(String(text), program.srcName);
    return program.editor.text();
  },
  assemble: (text) => src.assemble(String(text)),
  check: (ex) => checkNow(ex),
  line: () => lines.here() || null,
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
  _xterm: screen.xterm,
  _editor: () => program.editor,  // for tests: the editor (editor/editor.js)
  ...debug.api(),  // step, cont, pause, regs, breakpoints
};

// A link's program runs at once (its source shown once the editor has
// loaded); else (and after a link that loads nothing) the editor opens
// the last visit's source, or hello, and the terminal shows the banner.
async function openLast() {
  await tools;
  if (!program.opened) program.openLast();  // else a program came meanwhile
}

// The very first visit to the page itself (not in a host's frame), with
// no link and no work kept, opens the course's first lesson as its link
// would (the address then holds it, so a reload keeps it).
function firstVisit() {
  if (framed) return false;
  try {
    return localStorage.getItem("tamrel.visited") === null && localStorage.getItem("tamrel.source") === null;
  } catch (e) {
    return false;  // no storage: no first visit to know of
  }
}

if (location.hash === "" && firstVisit()) {
  const h = await lessonHash(1);
  if (h && location.hash === "") history.replaceState(null, "", h);
}
if (!framed) store("tamrel.visited", "1");
if (!(await fromHash())) {
  go();
  keptInput();
  await openLast();
  startRun(null, "", null, false);  // the banner; the editor's program waits for Run
}
host.open();  // the program is in place: a host's requests are taken from now on
