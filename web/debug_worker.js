// The debugger's side of the run's worker (worker.js loads it): a run
// whose "run" message says debug stops before its first instruction, and
// the traced loop (src/web/debugger.cpp) goes on by the page's commands, a
// piece of a few milliseconds at a time, so the worker's message loop gets
// in between two pieces: a Pause, and the keys of a read, are never kept
// waiting by a running program. The loop keeps the raw state of the last
// instructions (the run message's history); their trace lines are
// formatted when the page asks. protocol.js lists the "dbg" messages and
// their answers.
//
// worker.js, loaded first, has written the program and taken the input
// when this script's listener sees a debug "run"; it posts the pending
// output on a "flush" event and takes a "rewind" after a step back. The
// stop names come from src/web/debugger.cpp.
"use strict";

(() => {

let dbgKeep = self.tamrelProtocol.limits.history;  // the run message's history
const dbgTail = 64;
const dbgMs = 8;  // what a piece of a run takes, about
// ms: the time spent running the program, pieces and steps, not waiting.
const dbg = {on: false, busy: false, pausing: false, end: null, piece: 64, ms: 0, idle: 0};

const dbgText = (p, n) => new TextDecoder().decode(HEAPU8.subarray(p, p + n));

// The run's last line, when the sink got one.
function dbgTake() {
  const n = _dbg_lines_size();
  if (n === 0) return;
  const got = dbgText(_dbg_lines(), n).split("\n");
  _dbg_taken();
  got.pop();  // the empty text after the last newline
  if (got.length) dbg.end = got[got.length - 1];
}

function dbgLines(from, n) {
  const size = _dbg_format(from, n);
  const lines = dbgText(_dbg_formatted(), size).split("\n");
  lines.pop();
  return lines;
}

function dbgList() {
  const parts = [];
  for (let from = 0; from >= 0;) {
    from = _dbg_list(from, 4096);
    parts.push(dbgText(_dbg_listed(), _dbg_listed_size()));
  }
  postMessage({type: "dbg-list", text: parts.join("")});
}

function dbgReport(why) {
  dbgTake();
  self.dispatchEvent(new Event("flush"));  // the output before the stop
  const at = _dbg_at();
  if (_dbg_list_at(at)) dbgList();
  const r = _dbg_regs() >> 1;
  const executed = _dbg_executed();
  const kept = Math.min(executed, dbgKeep);
  const n = why === "end" ? kept : Math.min(kept, dbgTail);  // at the end: all, the worker goes
  // The key reads' instruction numbers the page does not have yet: the
  // page keeps its first readsFrom, then these.
  const readsFrom = _dbg_reads_from(), p = _dbg_reads() >> 3;
  const reads = HEAPF64.slice(p + readsFrom, p + _dbg_reads_size());
  postMessage({type: "dbg-stop", why, at, regs: Array.from(HEAPU16.subarray(r, r + 8)), executed, kept,
               tail: dbgLines(executed - n, n), end: dbg.end, written: _dbg_written(), readsFrom, reads,
               ms: dbg.ms}, [reads.buffer]);
}

// The run ends (src/web/debugger.cpp calls this just before the exit).
self.tamrel_dbg_end = () => dbg.on && dbgReport("end");

// A "run" with debug, once /prog.com and the input are in place.
function dbgBegin(history) {
  if (history > 0) dbgKeep = history;
  _dbg_begin(dbgKeep);  // a file that cannot be loaded ends the run here (worker.js takes its exit)
  dbg.on = true;
  dbgList();
  dbgReport("start");
}

// Lets the messages that came in meanwhile be handled (a timer would
// wait at least 4 ms once nested).
function dbgYield() {
  return new Promise((resolve) => {
    const c = new MessageChannel();
    c.port1.onmessage = () => resolve();
    c.port2.postMessage(null);
  });
}

// Runs up to n instructions; the promise gives why it stopped: "count",
// "break", "dos" (or the run ends).
const dbgStep = (n, dos, more) =>
  ccall("dbg_step", "string", ["number", "number", "number"], [n, dos ? 1 : 0, more ? 1 : 0], {async: true});

function dbgBreaks(breaks) {
  _dbg_nobreaks();
  for (const b of breaks || []) _dbg_break(b, 1);
}

// Going back: the output since then is taken back too.
function dbgBack(op, breaks, to) {
  self.dispatchEvent(new Event("flush"));
  if (op === "back") {
    _dbg_back(Math.max(0, _dbg_executed() - 1));
  } else if (op === "goto") {
    _dbg_back(to);
  } else {
    const p = _dbg_breakbuf();
    HEAPU8.fill(0, p, p + 0x10000);
    for (const b of breaks || []) if (b >= 0 && b <= 0xffff) HEAPU8[p + b] = 1;
    _dbg_runback(p);
  }
  self.dispatchEvent(new CustomEvent("rewind", {detail: _dbg_written()}));
}

// A step or a piece, its time counted as the run's but for the time a key
// read waited for its key.
async function dbgTimed(n, dos, more) {
  const t = performance.now(), idle = dbg.idle;
  try {
    return await dbgStep(n, dos, more);
  } finally {
    dbg.ms += performance.now() - t - (dbg.idle - idle);
  }
}
const keyWait = self.tamrel_key_wait;  // worker.js's
self.tamrel_key_wait = () => {
  const t = performance.now();
  return keyWait().then((v) => {
    dbg.idle += performance.now() - t;
    return v;
  });
};

async function dbgGo(op, breaks, until, as, to) {
  if (!dbg.on || dbg.busy) return;
  dbg.busy = true;
  dbg.pausing = false;
  try {
    let why = as || "step";
    if (op === "back" || op === "runback" || op === "goto") {
      dbgBack(op, breaks, to);
      why = "back";
    }
    dbgBreaks(breaks);
    if (op === "step") {
      await dbgTimed(1, false, false);
    } else if (op === "dos" || op === "cont") {
      for (let more = false;; more = true) {
        const t = performance.now();
        const n = until ? Math.min(dbg.piece, until - _dbg_executed()) : dbg.piece;
        if (n <= 0) break;
        const r = await dbgTimed(n, op === "dos", more);
        if (r === "break" || r === "dos") why = r;
        else if (dbg.pausing) why = "pause";
        if (r !== "count" || dbg.pausing) break;
        const ms = performance.now() - t;  // pieces of about dbgMs
        if (ms < dbgMs / 2 && dbg.piece < (1 << 24)) dbg.piece *= 2;
        else if (ms > dbgMs * 2 && dbg.piece > 16) dbg.piece /= 2;
        dbgTake();
        await dbgYield();
      }
    }
    dbgReport(why);
  } finally {
    dbg.busy = false;  // an exit comes as a rejection, which worker.js takes
  }
}

self.addEventListener("message", (e) => {
  const m = e.data;
  if (!m) return;
  if (m.type === "run" && m.debug && m.com) dbgBegin(m.history);
  if (m.type !== "dbg") return;
  if (m.op === "pause") dbg.pausing = true;
  else if (m.op === "breaks") dbg.on && dbgBreaks(m.breaks);
  else if (m.op === "lines") dbg.on && postMessage({type: "dbg-lines", from: m.from, lines: dbgLines(m.from, m.n)});
  else dbgGo(m.op, m.breaks, m.until, m.as, m.to);
});
})();
