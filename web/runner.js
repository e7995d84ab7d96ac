// Runs: one Web Worker each (worker.js tells the messages), started ahead
// so a run begins at once. Keeps the run's output for saving (its first
// 64 MiB), counts every byte, and says how the run ended.

export const keepMax = 64 << 20;

// tamrel's own last words, found at the end of the output.
const reportEnd = / OP: 0x[0-9a-f]{2}\n$/;
const messages = [
  /Program terminated normally$/, /^tamrel: \[[^\]]+\]@\S+$/, /^COM file size over\(64kB\)\.$/,
  /^File not found\.$/, /Copyright \(c\)/,
];

// How a run that ended by itself ended, from its output's last bytes and
// the last of tamrel's own texts (the report's first line).
export function howEnded(tail, own) {
  const text = new TextDecoder("shift_jis").decode(tail);
  if (reportEnd.test(text)) {
    const [of, op] = text.trimEnd().split("\n").slice(-2);
    return `${own} ${of.trim()} ${op.trim()}`;
  }
  const lines = text.split("\n").filter((l) => l.trim() !== "");
  const last = lines.length ? lines[lines.length - 1] : "";
  if (messages.some((m) => m.test(last))) return last.trim();
  return "ended at the image's end";
}

export class Runner {
  // on(event, detail): "out" (bytes, own), "state" (state), "end" (result).
  constructor(on) {
    this.on = on;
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
    this.tail = new Uint8Array(0);
    this.own = "";
  }

  setState(s) {
    this.state = s;
    this.on("state", s);
  }

  // Starts a run of com (null: the banner) with input (null: typed keys);
  // the promise gives {how, output} when it ends.
  async run(com, input, debug = false) {
    if (this.worker) this.stop();
    this.clear();
    const id = ++this.runs;
    const w = this.spare || this.spawn();
    this.spare = null;  // the next is started when this run ends: one run's memory at a time
    this.worker = w;
    this.started = performance.now();
    this.setState("running");
    const done = new Promise((resolve) => (this.finish = resolve));
    await w.ready;
    if (this.runs !== id) return done;  // stopped, or another run began, while the worker loaded
    w.onmessage = (e) => this.message(w, e.data);
    w.started = true;
    w.postMessage({type: "run", com, input, debug});
    return done;
  }

  message(w, m) {
    if (w !== this.worker) return;
    switch (m.type) {
    case "out": this.out(m.bytes, m.own, m.skipped || 0); break;
    case "wait": this.setState("key"); break;
    case "idle": this.on("idle"); break;
    case "exit":
      this.memory = m.memory;
      this.end(howEnded(this.tail, this.own));
      break;
    default: this.on("message", m); break;  // the debugger's (debug.js)
    }
  }

  out(bytes, own, skipped) {
    if (own === 2) return console.error(new TextDecoder().decode(bytes));
    if (own === 1) this.own = new TextDecoder("shift_jis").decode(bytes);
    this.count += skipped + bytes.length;
    if (this.keptLen < keepMax) {
      const k = bytes.subarray(0, keepMax - this.keptLen);
      this.kept.push(k);
      this.keptLen += k.length;
    }
    const t = new Uint8Array(Math.min(256, this.tail.length + bytes.length));
    const fromBytes = Math.min(bytes.length, t.length);
    t.set(this.tail.subarray(this.tail.length - (t.length - fromBytes)), 0);
    t.set(bytes.subarray(bytes.length - fromBytes), t.length - fromBytes);
    this.tail = t;
    this.on("out", {bytes, own, skipped});
  }

  end(how) {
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
    const result = {how, output: this.output()};
    this.on("end", result);
    if (this.finish) this.finish(result);
    this.finish = null;
  }

  // Ends the run as Ctrl-C does at a terminal: what it wrote stays.
  stop() {
    if (this.worker) this.end("stopped");
  }

  key(code) {
    if (!this.worker) return false;
    this.worker.postMessage({type: "key", code});
    if (this.state === "key") this.setState("running");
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
    const all = this.output();
    this.tail = all.slice(Math.max(0, all.length - 256));
  }

  // The bytes kept so far (at most the first 64 MiB).
  output() {
    const all = new Uint8Array(this.keptLen);
    let at = 0;
    for (const k of this.kept) {
      all.set(k, at);
      at += k.length;
    }
    return all;
  }
}
