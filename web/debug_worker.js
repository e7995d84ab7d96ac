// The debugger's side of the run's worker (worker.js loads it): a run
// whose "run" message says debug stops before its first instruction, and
// the traced loop (src/debug_web.cpp) goes on by the page's commands, a
// piece of a few milliseconds at a time, so the worker's message loop gets
// in between two pieces: a Pause, and the keys of a read, are never kept
// waiting by a running program.
//
//   page -> worker
//     {type: "run", com, input, debug: true}
//     {type: "dbg", op, breaks}  op "step": one instruction; "dos": on to
//         just after the next INT 21h call; "cont": on to a breakpoint or
//         the end; both stop at the breakpoints (image offsets) in breaks
//     {type: "dbg", op: "pause"}  a "dos" or "cont" stops between pieces
//     {type: "dbg", op: "breaks", breaks}  the breakpoints change meanwhile
//   worker -> page
//     {type: "dbg-list", text}  the listing, one line per instruction: at
//         the start and each time it is redone
//     {type: "dbg-stop", why, at, regs, lines, dropped}  stopped before the
//         instruction at image offset at ("start", "step", "break", "dos",
//         "pause") or ended ("end"); regs are AX CX DX BX SP BP SI DI;
//         lines are the trace lines since the last stop (the last 10,000:
//         dropped says how many before them are left out)
//
// worker.js, loaded first, has written the program and taken the input
// when this script's listener sees a debug "run"; it posts the pending
// output on a "flush" event. The stop names come from src/debug_web.cpp.
"use strict";

(() => {

const dbgKeep = 10000;
const dbgMs = 8;  // what a piece of a run takes, about
const dbg = {on: false, busy: false, pausing: false, lines: [], dropped: 0, piece: 64};

const dbgText = (p, n) => new TextDecoder().decode(HEAPU8.subarray(p, p + n));

// The lines written since the last take, out of the wasm side.
function dbgTake() {
  const n = _dbg_lines_size();
  if (n === 0) return;
  const got = dbgText(_dbg_lines(), n).split("\n");
  _dbg_taken();
  got.pop();  // the empty text after the last newline
  for (const l of got) dbg.lines.push(l);
  if (dbg.lines.length > 2 * dbgKeep) {
    dbg.dropped += dbg.lines.length - dbgKeep;
    dbg.lines = dbg.lines.slice(-dbgKeep);
  }
}

function dbgList() {
  const parts = [];
  for (let from = 0; from >= 0;) {
    from = _dbg_list(from, 4096);
    parts.push(dbgText(_dbg_list_text(), _dbg_list_size()));
  }
  postMessage({type: "dbg-list", text: parts.join("")});
}

function dbgReport(why) {
  dbgTake();
  self.dispatchEvent(new Event("flush"));  // the output before the stop
  const at = _dbg_at();
  if (_dbg_list_at(at)) dbgList();
  const r = _dbg_regs() >> 1;
  let {lines, dropped} = dbg;
  if (lines.length > dbgKeep) {
    dropped += lines.length - dbgKeep;
    lines = lines.slice(-dbgKeep);
  }
  dbg.lines = [];
  dbg.dropped = 0;
  postMessage({type: "dbg-stop", why, at, regs: Array.from(HEAPU16.subarray(r, r + 8)), lines, dropped});
}

// The run ends (src/debug_web.cpp calls this just before the exit).
self.tamrel_dbg_end = () => dbg.on && dbgReport("end");

// A "run" with debug, once /prog.com and the input are in place.
function dbgBegin() {
  _dbg_begin();  // a file that cannot be loaded ends the run here (worker.js takes its exit)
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

async function dbgGo(op, breaks) {
  if (!dbg.on || dbg.busy) return;
  dbg.busy = true;
  dbg.pausing = false;
  dbgBreaks(breaks);
  try {
    let why = "step";
    if (op === "step") {
      await dbgStep(1, false, false);
    } else {
      for (let more = false;; more = true) {
        const t = performance.now();
        const r = await dbgStep(dbg.piece, op === "dos", more);
        if (r === "break" || r === "dos") why = r;
        else if (dbg.pausing) why = "pause";
        if (r !== "count" || dbg.pausing) break;
        const ms = performance.now() - t;  // pieces of about dbgMs
        if (ms < dbgMs / 2 && dbg.piece < 2048) dbg.piece *= 2;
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
  if (m.type === "run" && m.debug && m.com) dbgBegin();
  if (m.type !== "dbg") return;
  if (m.op === "pause") dbg.pausing = true;
  else if (m.op === "breaks") dbg.on && dbgBreaks(m.breaks);
  else dbgGo(m.op, m.breaks);
});
})();
