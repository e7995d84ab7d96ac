// The run's side of the page: one Web Worker per run holds tamrel.wasm and
// gives its console (src/console/web.cpp) the functions it calls. The
// messages it takes and posts are listed in protocol.js; debug_worker.js,
// loaded after this script, adds the step debugger's with a listener of
// its own: this one, added first, has written the program and taken the
// input when it sees a debug "run". The two share no names; the debugger
// asks for the pending output with a "flush" event on self, and tells of
// a step back with a "rewind".
"use strict";
importScripts("protocol.js");

(() => {

const {own: whose, limits} = self.tamrelProtocol;

const chunk = 1 << 20;  // output posted at this size ...
const every = 20;       // ... or this many ms after the last post
const small = 1 << 16;  // a post of less is copied out, its chunk kept
// The page keeps the first keep bytes of a run for saving (the run
// message gives the number); of the rest only the last tail bytes of each
// post are sent, to be drawn, and the others are counted. An endless
// writer then costs the page a few small messages a frame, however fast
// it writes.
let keep = limits.keep;
const tail = 1 << 14;

// The first keep bytes go into a chunk, which is posted (moved, not
// copied) when full; past keep, the last tail bytes of the writes since
// the last post go into ring. Whole bytes are always posted before any of
// the ring's, which follow them.
let buf = new Uint8Array(chunk);
let len = 0;      // bytes in buf
let whole = 0;    // bytes posted or in buf in full, at most keep
let skipped = 0;  // bytes past keep not sent since the last post
let posted = 0;   // performance.now() of the last post
const ring = new Uint8Array(tail);
let ringLen = 0;
let input = null;
let inputPos = 0;
let ended = false;
let comSize = 0;  // the image's size: a run off its end ends there

const post = (bytes, own, skip) => postMessage({type: "out", bytes, own, skipped: skip}, [bytes.buffer]);

function flushOut() {
  if (len) {
    let bytes;
    if (len < small) {
      bytes = buf.slice(0, len);
    } else {
      bytes = buf.subarray(0, len);
      buf = new Uint8Array(chunk);
    }
    len = 0;
    post(bytes, whose.program, 0);
  }
  if (ringLen || skipped) {
    post(ring.slice(0, ringLen), whose.program, skipped);
    ringLen = 0;
    skipped = 0;
  }
  posted = performance.now();
}

// Whole bytes p[0, n) into the chunks.
function toChunks(p, n) {
  while (n > 0) {
    const k = Math.min(n, chunk - len);
    buf.set(HEAPU8.subarray(p, p + k), len);
    len += k;
    p += k;
    n -= k;
    if (len === chunk) flushOut();
  }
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
  if (own !== whose.program) {  // tamrel's own text or standard error: rare and short
    flushOut();
    if (own === whose.tamrel) whole += n;
    post(HEAPU8.slice(p, p + n), own, 0);
    return;
  }
  const full = Math.min(n, Math.max(0, keep - whole));
  whole += full;
  toChunks(p, full);
  if (full < n) toRing(p + full, n - full);
  if (performance.now() - posted >= every) flushOut();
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

// The terminal's bytes, as it sent them: one burst per key (or reply,
// or paste). A key's escape sequence is one burst, so soon gives only
// the bytes of the burst begun (src/console/keys.cpp reads them as native does).
const bursts = [];
let burst = null;
let burstPos = 0;
let waiter = null;

function nextBurst() {
  burst = bursts.shift();
  burstPos = 0;
  return burst[burstPos++];
}

self.tamrel_key_now = () => {
  flushOut();
  if (burst && burstPos < burst.length) return burst[burstPos++];
  return bursts.length ? nextBurst() : -2;
};

self.tamrel_key_soon = () => (burst && burstPos < burst.length ? burst[burstPos++] : -1);

self.tamrel_key_wait = () => {
  postMessage({type: "wait"});
  return new Promise((resolve) => (waiter = resolve));
};

// The image offset where the run ended, from the end's message (the
// illegal-instruction report's OF:, the endless loop's @), or the image's
// end; null for the other ends.
function endAt(how, kind) {
  let m;
  if (kind === "illegal" && (m = / OF: (-?)0x([0-9a-f]+)/i.exec(how))) return (m[1] ? -1 : 1) * parseInt(m[2], 16);
  if (kind === "endless" && (m = /\[endless loop\]@([0-9a-f]+)/i.exec(how))) return parseInt(m[1], 16);
  if (kind === "image-end") return comSize;
  return null;
}

self.tamrel_exit = (status) => {
  if (ended) return;
  ended = true;
  flushOut();
  const how = UTF8ToString(_web_end()), end = UTF8ToString(_web_end_kind());
  postMessage({type: "exit", status, memory: HEAPU8.length, how, end, at: endAt(how, end)});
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
    if (m.keep >= 0) keep = m.keep;
    input = m.input || null;
    inputPos = 0;
    comSize = m.com ? m.com.length : 0;
    const args = [];
    if (m.com) {
      FS.writeFile("/prog.com", m.com);
      args.push("/prog.com");
    }
    if (!(m.debug && m.com)) callMain(args);  // else the step debugger's (debug_worker.js)
  },
  keys(m) {
    if (!m.bytes || !m.bytes.length) return;
    bursts.push(m.bytes);
    if (waiter) {
      const w = waiter;
      waiter = null;
      w(nextBurst());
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
