// The status line under the terminal (#status) and the run's buttons that
// follow the run's state (#stop, #save): what the run does, how it ended.
import {plural} from "./util.js";
import {keepMax} from "./runner.js";

const line = document.getElementById("status");
const stopButton = document.getElementById("stop");
const saveButton = document.getElementById("save");

let noted = false;  // the line holds a note (about the program, a file, a link), not the run's state

// The line is a polite live region: a text put again is no change, so a
// screen reader does not say it twice.
function put(text) {
  if (line.textContent !== text) line.textContent = text;
}

// A note: it stays until the run's state or another note takes its place,
// or an edit of the editor's program makes it stale (clearNote).
export function status(text) {
  put(text);
  noted = true;
}

export function clearNote() {
  if (noted) put("");
  noted = false;
}

// The run's state or end.
function runLine(text) {
  put(text);
  noted = false;
}

export const statusText = () => line.textContent;

// The line follows runner's runs; debug says when a run is the debugger's.
export class RunStatus {
  constructor(runner, debug) {
    this.runner = runner;
    this.debug = debug;
    this.later = 0;  // the pending change
    runner.on("state", (s) => this.shown(s));
    runner.on("idle", () => {
      clearTimeout(this.later);
      runLine("an endless loop: it writes and reads nothing more (Stop ends it)");
    });
    runner.on("end", (result) => this.ended(result));
  }

  // A change between running and waiting for a key is shown once it has
  // lasted 100 ms, so that typing changes no part of the page but the
  // terminal (a change would make the browser hold the worker's echo
  // until it has drawn a frame).
  shown(state) {
    clearTimeout(this.later);
    const busy = state === "running" || state === "key";
    if (busy && !stopButton.disabled) this.later = setTimeout(() => this.show(this.runner.state), 100);
    else this.show(state);
  }

  show(state) {
    stopButton.disabled = !(state === "running" || state === "key");
    saveButton.disabled = state === "idle";
    // A debug run stands still between steps: the debugger's own line says where.
    const name = this.runner.name || "tamrel";  // the run's own, whatever was loaded since
    if (state === "running") runLine(this.debug.debugging() ? `${name} in the debugger` : `running ${name}…`);
    if (state === "key") runLine(`${name} waits for a key`);
  }

  ended(result) {
    const r = this.runner;
    const more = r.count > keepMax ? `; the first ${keepMax >> 20} MiB are kept for Save output` : "";
    // A debug run's wall time is mostly the time spent looking: its time
    // is the time it spent running.
    const time = r.debugRun ? ` in ${this.debug.runMs().toFixed(0)} ms of running` : ` in ${r.ms.toFixed(0)} ms`;
    runLine(`${result.how} — ${plural(r.count, "byte")} written${time}${more}`);
  }
}
