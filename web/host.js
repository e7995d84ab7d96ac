// Messages from a host: a page on any origin that embeds this one in a
// frame drives it with messages (window.tamrel is for scripts of this
// page's own origin):
//   {tamrel: "load", com, name}         loads a program (bytes)
//   {tamrel: "run", com?, input?, id?}  loads com when given, and runs
//   {tamrel: "stop"}
// and hears, as the sender of the last "run": {tamrel: "state", state, id}
// at each change and {tamrel: "ended", how, output, id} at the end.

import {byteArray as bytes} from "./util.js";

const given = (v) => v !== undefined && v !== null;
const answer = (source, origin, m) => source.postMessage(m, origin === "null" ? "*" : origin);

export class Host {
  // page: {load(bytes, name), run(input), stop(), status(text)}; runner's
  // states and ends go to the host that began its run.
  constructor(page, runner) {
    this.page = page;
    this.host = null;  // {source, origin, id} of the run's sender, when a host began it
    this.next = null;  // ... of the run about to begin
    runner.on("state", (state) => this.tell({tamrel: "state", state}));
    runner.on("end", (r) => this.host && this.tell({tamrel: "ended", how: r.how, output: r.output}));
    window.addEventListener("message", (e) => this.message(e));
  }

  // A run begins: a run begun here, not by a host's message, is told to no host.
  began() {
    this.host = this.next;
    this.next = null;
  }

  tell(m) {
    const h = this.host;
    if (h && h.source) answer(h.source, h.origin, {...m, id: h.id});
  }

  message(e) {
    const m = e.data;
    if (!m || typeof m !== "object" || typeof m.tamrel !== "string" || e.source === window) return;
    const page = this.page;
    // A com or input of another kind (a string, an object from JSON, …) is
    // refused: running what was loaded before would answer for another program.
    const wrong = (what) => {
      const why = `the host's ${what} is not bytes (a Uint8Array, an ArrayBuffer or an array of integers 0 to 255): nothing was ${m.tamrel === "load" ? "loaded" : "run"}`;
      page.status(why);
      if (m.tamrel === "run" && e.source)
        answer(e.source, e.origin, {tamrel: "ended", how: why, output: new Uint8Array(0), id: m.id === undefined ? null : m.id});
    };
    const name = typeof m.name === "string" ? m.name : "program.com";
    if (m.tamrel === "load") {
      if (!bytes(m.com)) return wrong("com");
      page.load(bytes(m.com), name);
    } else if (m.tamrel === "run") {
      if (given(m.com) && !bytes(m.com)) return wrong("com");
      if (given(m.input) && typeof m.input !== "string" && !bytes(m.input)) return wrong("input");
      if (bytes(m.com)) page.load(bytes(m.com), name);
      page.stop();  // its end goes to the host before, under its own id
      this.next = {source: e.source, origin: e.origin, id: m.id === undefined ? null : m.id};
      page.run(typeof m.input === "string" ? new TextEncoder().encode(m.input) : bytes(m.input));
    } else if (m.tamrel === "stop") {
      page.stop();
    }
  }
}
