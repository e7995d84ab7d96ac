// Runs: one Web Worker each (protocol.js lists the messages), started
// ahead so a run begins at once. Keeps the run's output for saving (its
// first limits.keep bytes), counts every byte, and gives how the run
// ended in the engine's words.
import "./protocol.js";
import {Emitter} from "./util.js";

const {own: whose, limits} = globalThis.tamrelProtocol;
export const keepMax = limits.keep;

function join(parts, n) {
  const all = new Uint8Array(n);
  let at = 0;
  for (const k of parts) {
    all.set(k, at);
    at += k.length;
  }
  return all;
}

// Its events (on): "out" {bytes, own, skipped}, "state" (the state),
// "idle", "end" {how, output}, and "message" (the step debugger's
// messages, for debug.js).
export class Runner extends Emitter {
  constructor() {
    super();
    this.state = "idle";
    this.spare = this.spawn();
    this.worker = null;
    this.runs = 0;
    this.clear();
  }

  spawn() {
    const w = new Worker("worker.js");
    w.ready = new Promise((resolve) => {
      w.onmessage = (e) => {
        if (e.data.type === "ready") resolve();
      };
    });
    return w;
  }

  clear() {
    this.kept = [];
    this.keptLen = 0;
    this.count = 0;
  }

  setState(s) {
    this.state = s;
    this.emit("state", s);
  }

  // Whether a run's worker is there to talk to (from the run's start to
  // its end).
  going() {
    return !!this.worker;
  }

  // Starts a run of com (null: the banner) with input (null: typed keys);
  // the promise gives {how, output} when it ends.
  async run(com, input, debug = false) {
    if (this.worker) this.stop();
    this.clear();
    this.keysSent = [];  // the keys given to this run, in order
    const id = ++this.runs;
    const w = this.spare || this.spawn();
    this.spare = null;  // the next is started when this run ends: one run's memory at a time
    this.worker = w;
    this.started = performance.now();
    this.debugRun = debug;
    this.setState("running");
    const done = new Promise((resolve) => (this.finish = resolve));
    await w.ready;
    if (this.runs !== id) return done;  // stopped, or another run began, while the worker loaded
    w.onmessage = (e) => this.message(w, e.data);
    w.started = true;
    w.postMessage({type: "run", com, input, debug, keep: limits.keep, history: limits.history});
    return done;
  }

  message(w, m) {
    if (w !== this.worker) return;
    switch (m.type) {
    case "out": this.out(m.bytes, m.own, m.skipped || 0); break;
    case "wait": this.setState("key"); break;
    case "idle": this.emit("idle"); break;
    case "exit":
      this.memory = m.memory;
      this.end(m.how, m.end, m.at ?? null);
      break;
    default: this.emit("message", m); break;  // the debugger's (debug.js)
    }
  }

  out(bytes, own, skipped) {
    if (own === whose.error) return console.error(new TextDecoder().decode(bytes));
    this.count += skipped + bytes.length;
    if (this.keptLen < keepMax) {
      const k = bytes.subarray(0, keepMax - this.keptLen);
      this.kept.push(k);
      this.keptLen += k.length;
    }
    this.emit("out", {bytes, own, skipped});
  }

  // how: the end in tamrel's words; kind: as a test names it (Stop's is
  // "stopped"); at: the image offset it ended at, or null.
  end(how, kind = "stopped", at = null) {
    const w = this.worker;
    this.worker = null;
    ++this.runs;  // a run still waiting for its worker is over
    // A worker stopped before its run began is as good as new. (Ending one
    // while it still loads can take the browser down with it.)
    if (w && !w.started && !this.spare) this.spare = w;
    else if (w) w.terminate();
    if (!this.spare) this.spare = this.spawn();
    this.ended = performance.now();
    this.ms = this.ended - this.started;
    this.setState("ended");
    // The bytes are joined only when asked for: an ended run that nobody
    // reads costs no copy.
    const kept = this.kept, keptLen = this.keptLen;
    let output = null;
    const result = {how, end: kind, at, get output() {
      return output || (output = join(kept, keptLen));
    }};
    this.emit("end", result);
    if (this.finish) this.finish(result);
    this.finish = null;
  }

  // Ends the run as Ctrl-C does at a terminal: what it wrote stays. how
  // and kind: the end's words and kind (a host's output limit has its own).
  stop(how = "stopped", kind = "stopped") {
    if (this.worker) this.end(how, kind);
  }

  // What the terminal sent for a key, as bytes.
  keys(bytes) {
    if (!this.worker) return false;
    this.worker.postMessage({type: "keys", bytes});
    this.keysSent.push(bytes);
    if (this.state === "key") this.setState("running");
    return true;
  }

  // The keys given to this run so far, in order (the debugger replays them).
  keysGiven() {
    return this.keysSent.slice();
  }

  // A step debugger's command (protocol.js: "dbg"), when a run goes on.
  debug(command) {
    if (!this.worker) return false;
    this.worker.postMessage({type: "dbg", ...command});
    return true;
  }

  // The step debugger went back: the run has written its first count
  // bytes only.
  back(count) {
    if (count >= this.count) return;
    this.count = count;
    let left = Math.min(count, this.keptLen);
    this.keptLen = left;
    const kept = [];
    for (const k of this.kept) {
      if (left <= 0) break;
      kept.push(k.subarray(0, Math.min(k.length, left)));
      left -= k.length;
    }
    this.kept = kept;
  }

  // The last n bytes kept (fewer when fewer are).
  last(n) {
    const parts = [];
    let got = 0;
    for (let i = this.kept.length - 1; i >= 0 && got < n; --i) {
      const k = this.kept[i];
      const part = k.subarray(Math.max(0, k.length - (n - got)));
      parts.unshift(part);
      got += part.length;
    }
    return join(parts, got);
  }

  // The bytes kept so far (at most the first limits.keep).
  output() {
    return join(this.kept, this.keptLen);
  }
}
