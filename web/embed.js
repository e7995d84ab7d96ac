// A course page's way to embed exercises: this one file, loaded as
//   <script type="module" src="https://…/tamrel/embed.js"></script>
// defines the element
//   <tamrel-exercise src="lesson1.exercise.json"></tamrel-exercise>
// (or source="…" and input="…" for a program with no exercise; store=,
// panels= and title= as the page's link takes them), which frames the page
// found beside this file in embed mode and talks to it by its messages
// (doc/page.md): the frame takes the height the page says it has;
// el.ready, el.source (a promise; set it to put a text into the editor),
// el.setSource(text), el.check(), el.run({input, limit}) are promises of
// the answers, and the events "ready", "checked", "ended" and "size"
// carry them (event.detail). Only messages from the element's own frame
// and the page's origin are read.
const page = new URL("./", import.meta.url);
const enc = new TextEncoder();

function b64url(bytes) {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

async function deflate(text) {
  const packed = new Blob([enc.encode(text)]).stream().pipeThrough(new CompressionStream("deflate-raw"));
  return new Uint8Array(await new Response(packed).arrayBuffer());
}

const heightMax = 20000;  // px: a frame that says it is taller is shown this tall
// The page takes a run's input up to this many bytes (a string's UTF-16
// units): a longer one is refused here, unsent, as the frame would have
// to copy all of it to read the message that refuses it.
const inputMax = 8 << 20;

class TamrelExercise extends HTMLElement {
  constructor() {
    super();
    this.frame = null;
    this.asked = new Map();  // id -> {want, resolve}
    this.count = 0;
    this.ready = new Promise((resolve) => (this.isReady = resolve));
    this.listen = (e) => this.message(e);
  }

  connectedCallback() {
    if (this.frame) return;
    window.addEventListener("message", this.listen);
    this.build().catch((err) => this.dispatchEvent(new CustomEvent("error", {detail: {message: err.message}})));
  }

  disconnectedCallback() {
    window.removeEventListener("message", this.listen);
  }

  // The page's link: the exercise of src= (fetched), or the source and
  // input, each packed as the page reads them; in embed mode.
  async link() {
    const at = [];
    const attr = (n) => this.getAttribute(n);
    if (this.hasAttribute("src")) {
      const r = await fetch(new URL(attr("src"), document.baseURI));
      if (!r.ok) throw new Error(`the exercise ${attr("src")}: HTTP ${r.status}`);
      at.push(`ex=${b64url(await deflate(await r.text()))}`);
      if (this.hasAttribute("store")) at.push(`store=${encodeURIComponent(attr("store"))}`);
    } else {
      at.push(`src=${b64url(await deflate(attr("source") || ""))}`);
      if (attr("input")) at.push(`in=${b64url(enc.encode(attr("input")))}`);
      at.push("run=0");
    }
    at.push("embed=1");
    if (this.hasAttribute("panels")) at.push(`panels=${encodeURIComponent(attr("panels"))}`);
    return `${page.href}#${at.join("&")}`;
  }

  async build() {
    const f = document.createElement("iframe");
    f.title = this.getAttribute("title") || "exercise";
    f.style.cssText = "display: block; width: 100%; height: 480px; border: 0;";
    f.setAttribute("allow", "clipboard-write");
    f.src = await this.link();
    this.frame = f;
    this.replaceChildren(f);
  }

  message(e) {
    const m = e.data;
    if (!this.frame || e.source !== this.frame.contentWindow || e.origin !== page.origin) return;
    if (!m || typeof m !== "object" || typeof m.tamrel !== "string") return;
    const tell = (type, detail) => this.dispatchEvent(new CustomEvent(type, {detail}));
    if (m.tamrel === "size") {
      if (typeof m.height !== "number" || !(m.height >= 0)) return;
      const height = Math.min(Math.ceil(m.height), heightMax);
      this.frame.style.height = `${height}px`;
      return tell("size", {height});
    }
    if (m.tamrel === "ready") {
      this.isReady();
      return tell("ready", {state: m.state});
    }
    const a = this.asked.get(m.id);
    if (!a || a.want !== m.tamrel) return;  // a state, or no answer of ours
    this.asked.delete(m.id);
    if (m.tamrel === "checked") tell("checked", {results: m.results, error: m.error});
    if (m.tamrel === "ended") tell("ended", m);
    a.resolve(m);
  }

  // Posts m to the page once it is ready: a promise of its answer.
  async ask(m, want) {
    await this.ready;
    const id = `tamrel-exercise:${++this.count}`;
    return new Promise((resolve) => {
      this.asked.set(id, {want, resolve});
      this.frame.contentWindow.postMessage({...m, id}, page.origin);
    });
  }

  get source() {
    return this.ask({tamrel: "source"}, "source").then((a) => a.text);
  }

  set source(text) {
    this.setSource(text).catch(() => {});
  }

  // Puts text into the editor: a promise of {text, name, errors}.
  async setSource(text) {
    const a = await this.ask({tamrel: "source", text: String(text)}, "source");
    if (a.error) throw new Error(a.error);
    return a;
  }

  // Every test of the exercise on the editor's program: a promise of the
  // results (as tamrel-check --json gives them, without "file").
  async check() {
    const a = await this.ask({tamrel: "check"}, "checked");
    if (a.results === null) throw new Error(a.error);
    return a.results;
  }

  // Runs the editor's program: a promise of the run's "ended" answer.
  run({input = "", limit} = {}) {
    if (input.length > inputMax) return Promise.reject(new RangeError(`the input is over ${inputMax} bytes: nothing was run`));
    return this.ask({tamrel: "run", input, ...(limit ? {limit} : {})}, "ended");
  }
}

if (!customElements.get("tamrel-exercise")) customElements.define("tamrel-exercise", TamrelExercise);
