// Messages from a host: a page on any origin that embeds this one in a
// frame drives it with messages (window.tamrel is for scripts of this
// page's own origin); doc/page.md lists them and their answers. Each
// request is answered exactly once, to its sender's window and origin.
// Requests that come before the page has its program in place wait for
// it (ping alone is answered at once); then the page posts
// {tamrel: "ready", state} to its parent.

import {byteArray as bytes} from "./util.js";
import {fields} from "./link.js";

const given = (v) => v !== undefined && v !== null;
const answer = (to, m) => to.source && to.source.postMessage({...m, id: to.id}, to.origin === "null" ? "*" : to.origin);
const waitMax = 256;  // requests kept until the page is ready; later ones are dropped
// A host's input is at most this long (bytes, or a string's UTF-16
// units): a longer one is refused before it is encoded or copied, so
// that taking it holds up none of the page's frames for long.
export const inputMax = 8 << 20;
// A run's limits when the host gives none, as a test's (doc/exercises.md).
const limitsByDefault = {instructions: 10_000_000, output: 1 << 20};
const maxInstructions = 10_000_000_000;

// The host's limit (absent, or {instructions?, output?}) with the defaults
// for what it leaves out; a string naming the field when one is no count.
function limits(l) {
  if (!given(l)) return limitsByDefault;
  if (typeof l !== "object") return "limit is not an object";
  const count = (v, max) => !given(v) || (Number.isSafeInteger(v) && v >= 0 && v <= max);
  if (!count(l.output, Number.MAX_SAFE_INTEGER)) return "limit.output is not a count of bytes";
  if (!count(l.instructions, maxInstructions)) return `limit.instructions is not a count of instructions (0 to ${maxInstructions})`;
  return {instructions: given(l.instructions) ? l.instructions : limitsByDefault.instructions,
          output: given(l.output) ? l.output : limitsByDefault.output};
}

// The words of a counted run's end, where the page stops its own run.
function stoppedBy(c, lim) {
  if (c.end === "input-ended") return "stopped at a key read after the end of the host's input";
  if (c.instructions >= lim.instructions) return `stopped at the host's limit of ${lim.instructions} instructions`;
  return `stopped at the host's limit of ${lim.output} bytes of output`;
}

// The parent's origin where the page knows it (its frame's ancestors,
// else the referrer that framed it), else "*": the ready and size
// messages go there.
export function parentOrigin() {
  const a = location.ancestorOrigins && location.ancestorOrigins[0];
  if (a && a !== "null") return a;
  try {
    if (document.referrer) return new URL(document.referrer).origin;
  } catch (e) { /* no referrer to read */ }
  return "*";
}

// ---------------------------------------------------------- embed mode
// &embed=1: the page as a part of a course's page, with no chrome (its
// header and the status bar's controls) and only the panes of &panels= (a
// list of the names the page's elements carry as data-pane: editor,
// terminal, debug, tests, exercise; by default the exercise, the editor,
// the terminal and the verdicts). The body's data-embed and data-panels
// say so; the style sheets hide the rest. In a frame, the parent hears
// the page's height each time it changes, for a frame sized to its
// content.
const panesByDefault = ["exercise", "editor", "terminal", "tests"];

export function embedMode(hash) {
  const f = fields(hash);
  if (f.get("embed") !== "1") return false;
  const names = new Set([...document.querySelectorAll("[data-pane]")].map((e) => e.dataset.pane));
  const asked = f.has("panels") ? f.get("panels").split(",").filter((p) => names.has(p)) : [];
  const panels = asked.length ? [...new Set(asked)] : panesByDefault;
  document.body.dataset.embed = "1";
  document.body.dataset.panels = panels.join(",");
  // With the header hidden, Run, Debug and Stop sit above the terminal.
  const bar = document.createElement("div");
  bar.className = "embed-bar";
  bar.setAttribute("role", "group");
  bar.setAttribute("aria-label", "run");
  for (const [id, label] of [["run", "Run"], ["debug", "Debug"], ["stop", "Stop"]]) {
    if (id === "debug" && !panels.includes("debug")) continue;
    const b = document.createElement("button");
    b.type = "button";
    b.id = `embed-${id}`;
    b.textContent = label;
    const of = document.getElementById(id);
    b.onclick = () => of.click();
    if (id === "stop") {
      b.disabled = of.disabled;
      new MutationObserver(() => (b.disabled = of.disabled)).observe(of, {attributes: true, attributeFilter: ["disabled"]});
    }
    bar.append(b);
  }
  const term = document.querySelector('[data-pane="terminal"]');
  if (term) term.prepend(bar);
  if (window.parent !== window) {
    // A frame out of view has its rendering (and so its ResizeObserver)
    // held back: a change of the page's nodes measures it too.
    let last = -1, due = false;
    const to = parentOrigin();
    const measure = () => {
      due = false;
      const height = Math.ceil(document.documentElement.getBoundingClientRect().height);
      if (height === last) return;
      last = height;
      window.parent.postMessage({tamrel: "size", height}, to);
    };
    const soon = () => {
      if (!due) queueMicrotask(measure);
      due = true;
    };
    new ResizeObserver(soon).observe(document.documentElement);
    new MutationObserver(soon).observe(document.body, {subtree: true, childList: true, attributes: true, characterData: true});
    if (document.fonts) document.fonts.addEventListener("loadingdone", soon);
  }
  return true;
}

export class Host {
  // page: {load(bytes, name), run(input, sender) (a promise of the run's
  // {how, output} or {how, end: "asm-error", errors, output} with
  // nothing run), image() (the program's bytes, null when it has errors),
  // count(com, input, limit) (check.js's counted), stop(how?, kind?), status(text), check(exercise) (a promise of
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
    if (window.parent !== window) window.parent.postMessage({tamrel: "ready", state: this.runner.state}, parentOrigin());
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

  // The run's end, told once to who. The same image runs in the checker
  // too, counted, with the same input and limits: its end, `at` and
  // count are the answer's (the same on every machine and at every load),
  // where the page's run ended by itself; a run Stop, another run or a
  // load ended is told as it ended, with no `at`. With the host's own
  // limit the counted run decides: the page's run stops where it does
  // (at a limit, or a key read past the input's end). A run of typed keys
  // (no input) is not counted.
  run(who, input, lim, limited) {
    const page = this.page;
    const done = new Promise((resolve) => resolve(page.run(input, who)));
    const com = page.image();
    const count = com && input ? page.count(com, input, lim).catch(() => null) : Promise.resolve(null);
    let told = false;
    const tell = (r, c) => {
      if (told) return;
      told = true;
      const decides = c && (limited || c.end === r.end);
      const cut = decides && (c.end === "limit" || c.end === "input-ended");
      answer(who, {tamrel: "ended", how: r.how, end: decides ? c.end : r.end, at: decides ? c.at : null,
                   instructions: decides ? c.instructions : null,
                   output: cut ? c.output : who.cap !== undefined ? r.output.slice(0, who.cap) : r.output,
                   ...(r.errors ? {errors: r.errors} : {})});
    };
    const other = new Set(["stopped", "asm-error", "banner", "error", "not-com"]);
    done.then((r) => (other.has(r.end) ? tell(r, null) : count.then((c) => tell(r, c))),
              (err) => {
                told = true;
                answer(who, {tamrel: "ended", how: `nothing was run: ${err.message}`, output: new Uint8Array(0)});
              });
    if (limited) {
      count.then((c) => {
        if (told || !c || this.host !== who || (c.end !== "limit" && c.end !== "input-ended")) return;
        page.stop(stoppedBy(c, lim), c.end);
      });
    }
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
      const none = (why) => {
        page.status(why);
        answer(who, {tamrel: "ended", how: why, output: new Uint8Array(0)});
      };
      // The input's length first: an over-long one is not looked into.
      const i = m.input, size = !given(i) ? 0 : typeof i === "string" || Array.isArray(i) ? i.length : i.byteLength;
      if (size > inputMax) return none(`the host's input is over ${inputMax} bytes: nothing was run`);
      if (given(m.com) && !bytes(m.com)) return wrong("com");
      if (given(m.input) && typeof m.input !== "string" && !bytes(m.input)) return wrong("input");
      if (given(m.source) && typeof m.source !== "string") return none("the host's source is not a string: nothing was run");
      const lim = limits(m.limit);
      if (typeof lim === "string") return none(`the host's ${lim}: nothing was run`);
      if (given(m.limit)) who.cap = lim.output;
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
      this.run(who, input, lim, given(m.limit));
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
