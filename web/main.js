// The page: choosing a program, running it in the terminal, the link that
// carries it, saving its output, and the window.tamrel API.
import {Screen, sends} from "./term.js";
import {Runner, keepMax} from "./runner.js";
import {Debugger} from "./debug.js";
import {count, download, copyText} from "./util.js";

const $ = (id) => document.getElementById(id);
const maxCom = 0xffff;

const screen = new Screen($("term"));
const prog = {bytes: null, name: ""};
let inputFile = null;  // the input box's bytes, when a file or an example's input gave them
let inputExact = true; // whether the box's text is those bytes (as UTF-8)
let inputs = new Set(); // the examples' input files
let ctrl = false;      // the on-screen Ctrl key is down
let shownLater = 0;    // the status line's pending change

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
function load(bytes, name) {
  runner.stop();
  prog.bytes = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  prog.name = name || "program.com";
  const over = prog.bytes.length > maxCom ? ": COM file size over(64kB)." : "";
  status(`${prog.name}: ${count(prog.bytes.length)} bytes${over}`);
}

function inputBytes() {
  if (inputFile) return inputFile;
  const t = $("input").value;
  return t === "" ? null : new TextEncoder().encode(t);
}

function toBytes(input) {
  if (input === undefined || input === null) return null;
  return typeof input === "string" ? new TextEncoder().encode(input) : new Uint8Array(input);
}

// Runs the loaded program (or, with none, tamrel without an argument: the
// banner); input null means the keys typed into the terminal. A debug
// run stops before the first instruction, in the debugger.
function run(input, debugged = false) {
  screen.reset();
  if (mayFocus()) screen.term.focus();
  runner.name = prog.bytes ? prog.name : "";
  host = hostNext;  // a run begun here, not by a host's message, is told to no host
  hostNext = null;
  const done = runner.run(prog.bytes, input, debugged && !!prog.bytes);
  debug.begin(debugged && prog.bytes);  // after the run before it has ended
  showState(runner.state);
  return done;
}

async function example(name) {
  const r = await fetch(`examples/${name}`);
  load(new Uint8Array(await r.arrayBuffer()), name);
  const inName = name.replace(/\.com$/, ".in");
  const i = inputs.has(inName) ? await fetch(`examples/${inName}`) : null;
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

// The page's address with the program and its input; with no program
// loaded, the page's own address, which opens the banner.
function link() {
  const page = location.href.replace(/#.*$/, "");
  if (!prog.bytes) return page;
  let hash = `#com=${b64url(prog.bytes)}`;
  const input = inputBytes();
  if (input) hash += `&in=${b64url(input)}`;
  return page + hash;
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

// #com=IMAGE[&in=INPUT]: loads the program and runs it with that input.
// A link with a field that is no base64 loads and runs nothing.
function fromHash() {
  const f = fields(location.hash);
  if (!f.has("com") && !f.has("in")) return false;
  if (!f.has("com")) {
    status("the link gives an input (in=) but no program (com=): nothing was run");
    return true;
  }
  const com = unb64(f.get("com"));
  const input = f.has("in") ? unb64(f.get("in")) : null;
  if (!com || (f.has("in") && !input)) {
    runner.stop();
    status(`the link's ${com ? "input (in=)" : "program (com=)"} is not base64 or base64url: nothing was loaded`);
    return true;
  }
  load(com, "link.com");
  setInput(input);
  run(inputBytes());
  return true;
}

// ---------------------------------------------------------------- keys
// The terminal sends what an xterm sends for each key, and the run reads
// those bytes as tamrel reads a terminal's (src/keys.cpp): a key gives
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
$("examples").onchange = () => $("examples").value && example($("examples").value);
$("file").onchange = async () => {
  const f = $("file").files[0];
  if (f) load(await fileBytes(f), f.name);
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
  const url = link();
  $("link").value = url;
  $("link").hidden = false;
  $("link").select();
  status((await copyText(url)) ? "link copied" : "the link is below: copy it from there");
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
  if (f) load(await fileBytes(f), f.name);
});
window.addEventListener("hashchange", fromHash);

// ------------------------------------------------------------------ API
window.tamrel = {
  load,
  run: (opts = {}) => run(toBytes(opts.input), opts.debug),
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
  if (m.tamrel === "load" && bytes(m.com)) {
    load(bytes(m.com), typeof m.name === "string" ? m.name : "program.com");
  } else if (m.tamrel === "run") {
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
  .then((names) => {
    inputs = new Set(names.filter((n) => n.endsWith(".in")));
    for (const n of names) if (n.endsWith(".com")) $("examples").add(new Option(n, n));
  })
  .catch(() => {});
if (!fromHash()) run(null);  // with no program: the banner
