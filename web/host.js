// Messages from a host: a page on any origin that embeds this one in a
// frame drives it with messages (window.tamrel is for scripts of this
// page's own origin); doc/page.md lists them and their answers. Each
// request is answered exactly once, to its sender's window and origin.
// Requests that come before the page has its program in place wait for
// it (ping alone is answered at once); then the page posts
// {tamrel: "ready", state} to its parent.

import {byteArray as bytes} from "./util.js";

const given = (v) => v !== undefined && v !== null;
const answer = (to, m) => to.source && to.source.postMessage({...m, id: to.id}, to.origin === "null" ? "*" : to.origin);
const waitMax = 256;  // requests kept until the page is ready; later ones are dropped

export class Host {
  // page: {load(bytes, name), run(input, sender) (a promise of the run's
  // {how, output} or {how, end: "asm-error", errors, output} with
  // nothing run), stop(), status(text), check(exercise) (a promise of
  // the results), source(text?, name?) (a promise: sets the editor's
  // source when text is given; gives {text, name, errors}),
  // assemble(text) (a promise of {bytes, errors, map})}; runner's states
  // go to the host that began its run.
  constructor(page, runner) {
    this.page = page;
    this.runner = runner;
    this.host = null;  // {source, origin, id} of the run's sender, when a host began it
    this.ready = false;
    this.waiting = [];
    this.order = Promise.resolve();  // requests are taken one after the other, each once the one before is in place
    runner.on("state", (state) => this.host && answer(this.host, {tamrel: "state", state}));
    // A host's output limit: the run stops once it has written more.
    runner.on("out", () => {
      const cap = this.host ? this.host.cap : undefined;
      if (cap !== undefined && runner.count > cap) runner.stop(`stopped at the host's limit of ${cap} bytes of output`, "limit");
    });
    window.addEventListener("message", (e) => this.message(e));
  }

  // A run begins; sender is the host that asked for it, or null: a run
  // begun here (Run, the debugger, a link, the banner) is told to no host.
  began(sender) {
    this.host = sender || null;
  }

  // The page has its program in place: the parent hears so, and the
  // requests that waited are taken in order.
  open() {
    if (this.ready) return;
    this.ready = true;
    if (window.parent !== window) {
      const o = location.ancestorOrigins && location.ancestorOrigins[0];
      window.parent.postMessage({tamrel: "ready", state: this.runner.state}, o && o !== "null" ? o : "*");
    }
    for (const e of this.waiting.splice(0)) this.queue(e);
  }

  queue(e) {
    this.order = this.order.then(() => this.take(e)).catch(() => {});
  }

  message(e) {
    const m = e.data;
    if (!m || typeof m !== "object" || typeof m.tamrel !== "string" || e.source === window || !e.source) return;
    if (m.tamrel === "ping") {
      answer(this.sender(e), {tamrel: "pong", ready: this.ready, state: this.runner.state});
    } else if (!this.ready) {
      if (this.waiting.length < waitMax) this.waiting.push(e);
    } else {
      this.queue(e);
    }
  }

  sender(e) {
    return {source: e.source, origin: e.origin, id: e.data.id === undefined ? null : e.data.id};
  }

  // Takes a request; a promise when the next must wait for it (a source
  // set, a run's program put in place).
  async take(e) {
    const m = e.data, page = this.page, who = this.sender(e);
    const failed = (err) => answer(who, {tamrel: m.tamrel === "assemble" ? "assembled" : m.tamrel, error: err.message});
    // A com or input of another kind (a string, an object from JSON, …) is
    // refused: running what was loaded before would answer for another program.
    const wrong = (what) => {
      const why = `the host's ${what} is not bytes (a Uint8Array, an ArrayBuffer or an array of integers 0 to 255): nothing was ${m.tamrel === "load" ? "loaded" : "run"}`;
      page.status(why);
      if (m.tamrel === "run") answer(who, {tamrel: "ended", how: why, output: new Uint8Array(0)});
      else answer(who, {tamrel: "loaded", ok: false, why});
    };
    const name = typeof m.name === "string" ? m.name : "program.com";
    if (m.tamrel === "load") {
      if (!bytes(m.com)) return wrong("com");
      page.load(bytes(m.com), name);
      answer(who, {tamrel: "loaded", ok: true});
    } else if (m.tamrel === "source" || m.tamrel === "assemble") {
      if (given(m.text) && typeof m.text !== "string") return failed(new TypeError("the host's text is not a string"));
      if (m.tamrel === "assemble" && !given(m.text)) return failed(new TypeError("the host gave no text to assemble"));
      try {
        if (m.tamrel === "assemble") {
          const r = await page.assemble(m.text);
          answer(who, {tamrel: "assembled", bytes: r.bytes, errors: r.errors, map: r.map});
        } else {
          const r = await page.source(given(m.text) ? m.text : undefined, typeof m.name === "string" ? m.name : undefined);
          answer(who, {tamrel: "source", text: r.text, name: r.name, errors: r.errors});
        }
      } catch (err) {
        failed(err);
      }
    } else if (m.tamrel === "run") {
      if (given(m.com) && !bytes(m.com)) return wrong("com");
      if (given(m.input) && typeof m.input !== "string" && !bytes(m.input)) return wrong("input");
      const none = (why) => {
        page.status(why);
        answer(who, {tamrel: "ended", how: why, output: new Uint8Array(0)});
      };
      if (given(m.source) && typeof m.source !== "string") return none("the host's source is not a string: nothing was run");
      if (given(m.limit)) {
        const cap = m.limit.output;
        if (typeof m.limit !== "object" || (given(cap) && !(Number.isSafeInteger(cap) && cap >= 0)))
          return none("the host's limit.output is not a count of bytes: nothing was run");
        if (given(cap)) who.cap = cap;
      }
      if (bytes(m.com)) {
        page.load(bytes(m.com), name);
      } else if (given(m.source)) {
        try {
          await page.source(m.source, typeof m.name === "string" ? m.name : undefined);
        } catch (err) {
          return none(`the host's source: ${err.message}: nothing was run`);
        }
      }
      page.stop();  // its end goes to the host before, under its own id
      const input = typeof m.input === "string" ? new TextEncoder().encode(m.input) : bytes(m.input);
      // The run's own promise gives its end: told once, to this sender,
      // however the run ends (its end, Stop, another run, a load).
      new Promise((resolve) => resolve(page.run(input, who))).then(
        (r) => answer(who, {tamrel: "ended", how: r.how, end: r.end, output: who.cap !== undefined ? r.output.slice(0, who.cap) : r.output,
                            ...(r.errors ? {errors: r.errors} : {})}),
        (err) => answer(who, {tamrel: "ended", how: `nothing was run: ${err.message}`, output: new Uint8Array(0)}));
    } else if (m.tamrel === "stop") {
      page.stop();
      answer(who, {tamrel: "stopped"});
    } else if (m.tamrel === "check") {
      new Promise((resolve) => resolve(page.check(m.exercise))).then(
        (results) => answer(who, {tamrel: "checked", results}),
        (err) => answer(who, {tamrel: "checked", results: null, error: err.message}));
    }
  }
}
