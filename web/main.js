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
let inputFile = null;  // the input box's file, when one was chosen
let ctrl = false;      // the on-screen Ctrl key is down
let shownLater = 0;    // the status line's pending change

const runner = new Runner((event, detail) => {
  debug.event(event, detail);
  if (event === "out") screen.feed(detail.bytes, detail.own, detail.skipped);
  else if (event === "state") shown(detail);
  else if (event === "idle") {
    clearTimeout(shownLater);
    status("an endless loop: it writes and reads nothing more (Stop ends it)");
  }
  else if (event === "end") ended(detail);
});

const debug = new Debugger(runner, $("debugger"), () => prog.name);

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
  if (state === "running") status(debug.active ? `${prog.name || "tamrel"} in the debugger` : `running ${prog.name || "tamrel"}…`);
  if (state === "key") status(`${prog.name || "tamrel"} waits for a key`);
}

function ended(result) {
  const more = runner.count > keepMax ? "; the first 64 MiB are kept for Save output" : "";
  status(`${result.how} — ${count(runner.count)} bytes written in ${runner.ms.toFixed(0)} ms${more}`);
}

// ------------------------------------------------------------ programs
function load(bytes, name) {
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
  screen.term.focus();
  const done = runner.run(prog.bytes, input, debugged && !!prog.bytes);
  debug.begin(debugged && prog.bytes);  // after the run before it has ended
  showState(runner.state);
  return done;
}

async function example(name) {
  const r = await fetch(`examples/${name}`);
  load(new Uint8Array(await r.arrayBuffer()), name);
  const i = await fetch(`examples/${name.replace(/\.com$/, ".in")}`);
  setInput(i.ok ? new Uint8Array(await i.arrayBuffer()) : null);
}

// The input box shows bytes as text but keeps them exact (a textarea
// would make each CR LF an LF) until they are edited.
function setInput(bytes) {
  inputFile = bytes && bytes.length ? bytes : null;
  $("inputname").textContent = "";
  $("input").value = inputFile ? new TextDecoder().decode(inputFile) : "";
  if (inputFile) $("inputbox").open = true;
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

function unb64url(text) {
  const s = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(s, (c) => c.charCodeAt(0));
}

function link() {
  let hash = `#com=${b64url(prog.bytes || new Uint8Array(0))}`;
  const input = inputBytes();
  if (input) hash += `&in=${b64url(input)}`;
  return location.href.replace(/#.*$/, "") + hash;
}

// #com=IMAGE[&in=INPUT], both base64url: loads the program and runs it.
function fromHash() {
  const p = new URLSearchParams(location.hash.slice(1));
  if (!p.has("com")) return false;
  try {
    load(unb64url(p.get("com")), "link.com");
    setInput(p.has("in") ? unb64url(p.get("in")) : null);
  } catch (e) {
    status("the link's program is not valid base64url");
    return true;
  }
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
$("examples").onchange = () => $("examples").value && example($("examples").value);
$("file").onchange = async () => {
  const f = $("file").files[0];
  if (f) load(await fileBytes(f), f.name);
};
$("input").oninput = () => {
  inputFile = null;
  $("inputname").textContent = "";
};
$("inputfile").onchange = async () => {
  const f = $("inputfile").files[0];
  if (!f) return;
  inputFile = await fileBytes(f);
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
$("save").onclick = () => download(runner.output(), (prog.name || "tamrel").replace(/\.com$/i, "") + ".out");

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

fetch("examples/examples.json")
  .then((r) => r.json())
  .then((names) => {
    for (const n of names) $("examples").add(new Option(n, n));
  })
  .catch(() => {});
if (!fromHash()) run(null);  // with no program: the banner
