// The run's side of the page: one Web Worker per run holds tamrel.wasm and
// gives its console (src/console_web.cpp) the functions it calls. The page
// and the worker talk in messages with a `type`:
//
//   page -> worker
//     {type: "run", com: Uint8Array|null, input: Uint8Array|null}
//         runs com as the program (null: no argument, the banner); input,
//         when given, is the run's keys as a file's bytes, then its end
//     {type: "key", code}   a key: its code 0..255, or 0x100 | scan code
//                           for an extended key (two reads: 00h, scan)
//   worker -> page
//     {type: "ready"}                     loaded, waiting for "run"
//     {type: "out", bytes, own, skipped}  output, in order; own is 1 for
//                                         tamrel's own CP932 texts, 2 for
//                                         standard error, else 0; skipped
//                                         bytes were written before these
//                                         and are only counted (see keep)
//     {type: "wait"}                      a key read waits for a key
//     {type: "idle"}                      the run will never write or
//                                         read again (it waits for Stop)
//     {type: "exit", status, memory, end} the run has ended; memory is the
//                                         size its wasm memory grew to; end
//                                         says how: {how, at, op}, how the
//                                         end's name (src/console_web.cpp),
//                                         at and op the offset and opcode
//                                         its message names
//
// The page ends a run early by ending the worker (Stop): everything
// posted before is the run's output. Other message types may be added;
// either side ignores a type it does not know.
//
// debug_worker.js, loaded after this script, adds the debugger's messages
// with a listener of its own: this one, added first, has written the
// program and taken the input when it sees a debug "run". The two share
// no names; the debugger asks for the pending output with a "flush" event
// on self.
"use strict";

(() => {

const chunk = 1 << 20;  // output posted at this size ...
const every = 20;       // ... or this many ms after the last post
// The page keeps the first keep bytes of a run for saving; of the rest
// only the last tail bytes of each post are sent, to be drawn, and the
// others are counted. An endless writer then costs the page a few small
// messages a frame, however fast it writes.
const keep = 64 << 20;
const tail = 1 << 14;

let pending = [];
let pendingLen = 0;
let whole = 0;    // bytes posted or pending in full, at most keep
let skipped = 0;  // bytes not sent since the last post
let posted = 0;  // performance.now() of the last post
let input = null;
let inputPos = 0;
const keys = [];
let waiter = null;
let ended = false;

// What is posted next: whole bytes in pending, or past keep the last tail
// bytes in ring (copied there, so an endless writer allocates nothing
// per write).
const ring = new Uint8Array(tail);
let ringLen = 0;

function flushOut() {
  let bytes;
  if (ringLen) {
    bytes = ring.slice(0, ringLen);
    ringLen = 0;
  } else if (pendingLen === 0) {
    return;
  } else if (pending.length === 1) {
    bytes = pending[0];
  } else {
    bytes = new Uint8Array(pendingLen);
    let at = 0;
    for (const p of pending) {
      bytes.set(p, at);
      at += p.length;
    }
  }
  pending = [];
  pendingLen = 0;
  posted = performance.now();
  postMessage({type: "out", bytes, own: 0, skipped}, [bytes.buffer]);
  skipped = 0;
}

// Past keep: the last tail bytes of p[0, n) join the ring.
function toRing(p, n) {
  if (n >= tail) {
    skipped += ringLen + n - tail;
    ring.set(HEAPU8.subarray(p + n - tail, p + n));
    ringLen = tail;
    return;
  }
  if (ringLen + n > tail) {
    const drop = ringLen + n - tail;
    ring.copyWithin(0, drop, ringLen);
    ringLen -= drop;
    skipped += drop;
  }
  ring.set(HEAPU8.subarray(p, p + n), ringLen);
  ringLen += n;
}

self.tamrel_write = (p, n, own) => {
  if (own) {
    flushOut();
    const bytes = HEAPU8.slice(p, p + n);
    whole += n;
    postMessage({type: "out", bytes, own, skipped: 0}, [bytes.buffer]);
    return;
  }
  const full = Math.min(n, Math.max(0, keep - whole));
  if (full > 0) {
    pending.push(HEAPU8.slice(p, p + full));
    pendingLen += full;
    whole += full;
    if (full < n) flushOut();  // the rest is the first beyond keep
  }
  if (full < n) toRing(p + full, n - full);
  if (pendingLen >= chunk || performance.now() - posted >= every) flushOut();
};

self.tamrel_has_input = () => (input ? 1 : 0);

self.tamrel_read = (p, n) => {
  const k = Math.min(n, input.length - inputPos);
  HEAPU8.set(input.subarray(inputPos, inputPos + k), p);
  inputPos += k;
  return k;
};

// The input text's read position (the step debugger moves it back).
self.tamrel_tell = () => inputPos;
self.tamrel_seek = (at) => {
  inputPos = Math.min(at, input ? input.length : 0);
};

self.tamrel_key_now = () => {
  flushOut();
  return keys.length ? keys.shift() : -2;
};

self.tamrel_key_wait = () => {
  postMessage({type: "wait"});
  return new Promise((resolve) => (waiter = resolve));
};

self.tamrel_exit = (status) => {
  if (ended) return;
  ended = true;
  flushOut();
  const [how, at, op] = UTF8ToString(_web_end()).split(" ");
  postMessage({type: "exit", status, memory: HEAPU8.length, end: {how, at: Number(at), op: Number(op)}});
};

// The run's end (exit(), also after a key read resumed the run) and a key
// read's wait unwind the stack with these: they are no errors.
const unwound = (e) => e instanceof ExitStatus || e === "unwind";
self.addEventListener("unhandledrejection", (e) => unwound(e.reason) && e.preventDefault());
self.addEventListener("error", (e) => unwound(e.error) && e.preventDefault());
self.addEventListener("flush", flushOut);
// The step debugger went back: the run has written detail bytes only.
self.addEventListener("rewind", (e) => {
  whole = Math.min(whole, e.detail);
});

self.tamrel_idle = () => {
  flushOut();
  postMessage({type: "idle"});
  return new Promise(() => {});
};

const handlers = {
  run(m) {
    input = m.input || null;
    inputPos = 0;
    const args = [];
    if (m.com) {
      FS.writeFile("/prog.com", m.com);
      args.push("/prog.com");
    }
    if (!(m.debug && m.com)) callMain(args);  // else the step debugger's (debug_worker.js)
  },
  key(m) {
    if (waiter) {
      const w = waiter;
      waiter = null;
      w(m.code);
    } else {
      keys.push(m.code);
    }
  },
};

self.addEventListener("message", (e) => {
  const h = handlers[e.data && e.data.type];
  if (h) h(e.data);
});
})();

var Module = {
  noInitialRun: true,
  print: () => {},
  printErr: (t) => console.error(t),
  onExit: (status) => self.tamrel_exit(status),
  onRuntimeInitialized: () => postMessage({type: "ready"}),
};
importScripts("debug_worker.js", "tamrel.js");
