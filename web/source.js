// A program as a source: the assembler (asm.js, src/web/assembler.cpp) in
// the page's own thread and, for the edits, in a worker (asm_worker.js), an image as the source that assembles back to it, and
// a source carried by a link (#src=: the deflate-raw of its UTF-8).
import tamrelAsm from "./asm.js";

// What a first visit finds in the editor.
export const hello = `; Write a program here, then Run it, or Debug it to step through it (F10, Shift+F10 back).
        org 100h

        mov dx, msg     ; the text to write
        mov ah, 09h     ; write the $-terminated string at DX
        int 21h
        int 20h         ; the end

msg:    db 'Hello, world!', 13, 10, '$'
`;

// The assembler loads when first asked for (a link's program runs first).
let wasm = null;
let loading = null;
export const ready = () => loading || (loading = tamrelAsm().then((m) => (wasm = m)));
export const loaded = () => wasm !== null;

const enc = new TextEncoder();
const dec = new TextDecoder();

// The edits' assemblies, in a worker of their own (asm_worker.js), so that
// a huge source never holds up the page's frames: one at a time, and of
// the texts asked for meanwhile only the newest. A text is a document
// (CodeMirror's, or a string) read a slice at a time between frames.
// done(r) is called with each result ({doc, text, ...assemble's}; its
// text is made from doc when first asked for).
const slice = 1 << 21;  // characters read from a document at a time
const sliceMs = 8;      // the reading's share of a frame, in ms

export class Background {
  constructor(done) {
    this.done = done;
    this.busy = false;
    this.next = null;  // the newest document asked for while one was read or assembled
    this.worker = undefined;  // started when first wanted (null: none can be)
  }

  // Starts the worker (it loads the assembler), unless it is there.
  start() {
    if (this.worker !== undefined) return;
    this.worker = null;
    try {
      this.worker = new Worker(new URL("./asm_worker.js", import.meta.url), {type: "module"});
      this.worker.onmessage = (e) => this.took(e.data);
    } catch (e) { /* no module workers: the page's own thread assembles */ }
  }

  // Whether ask can assemble off the page's thread.
  works() {
    this.start();
    return this.worker !== null;
  }

  ask(doc) {
    this.start();
    this.next = doc;
    if (!this.busy) this.send();
  }

  async send() {
    const doc = this.next;
    this.next = null;
    this.busy = true;
    // The text's UTF-8, a slice at a time, moved to the worker (not copied).
    const parts = [];
    if (typeof doc === "string") {
      parts.push(enc.encode(doc));
    } else {
      let t0 = performance.now();
      for (let at = 0; at < doc.length; at += slice) {
        parts.push(enc.encode(doc.sliceString(at, Math.min(doc.length, at + slice))));
        if (performance.now() - t0 > sliceMs) {
          await turn();
          t0 = performance.now();
          if (this.next !== null) return this.send();  // a newer text came: this one is no more wanted
        }
      }
    }
    this.doc = doc;
    this.worker.postMessage({type: "asm", parts}, parts.map((b) => b.buffer));
  }

  took(m) {
    if (m.type !== "asmed") return;
    this.busy = false;
    const doc = this.doc;
    this.doc = null;
    if (this.next !== null) this.send();
    const r = result(m.bytes, m.map, m.diags, m.counted, typeof doc === "string" ? doc : undefined);
    let text = r.text;
    Object.defineProperty(r, "text", {get: () => (text === undefined ? (text = doc.toString()) : text)});
    r.doc = doc;
    this.done(r);
  }
}

function put(bytes) {
  const p = wasm._asm_in(bytes.length);
  wasm.HEAPU8.set(bytes, p);
}

function textOut() {
  const p = wasm._asm_text();
  return dec.decode(wasm.HEAPU8.subarray(p, p + wasm._asm_text_size()));
}

// A fix's text as asm_go writes it: \n, \t and \\ for a newline, a tab
// and a backslash.
const unescape = (t) => t.replace(/\\([nt\\])/g, (m, c) => (c === "n" ? "\n" : c === "t" ? "\t" : "\\"));

// One diagnostic line: line, col, E or W, the message, then for each fix
// FIX, line, col, end line, end col, its name and its text, tab-separated.
export function diagLine(l) {
  const f = l.split("\t");
  const d = {line: +f[0], col: +f[1], message: f[3] ?? "", severity: f[2] === "E" ? "error" : "warning"};
  const fixes = [];
  for (let i = 4; i + 6 < f.length; i += 7) {
    if (f[i] !== "FIX") break;
    fixes.push({line: +f[i + 1], col: +f[i + 2], endLine: +f[i + 3], endCol: +f[i + 4], name: f[i + 5],
                text: unescape(f[i + 6])});
  }
  if (fixes.length) d.fixes = fixes;
  return d;
}

// The first max diagnostics of asm_go's lines, and how many errors and
// warnings there are in all.
export function diagHead(text, max) {
  const head = [];
  let errors = 0, warnings = 0;
  for (let at = 0; at < text.length;) {
    let end = text.indexOf("\n", at);
    if (end < 0) end = text.length;
    if (end > at) {
      if (head.length < max) head.push(diagLine(text.slice(at, end)));
      // The kind follows the second tab.
      const t = text.indexOf("\t", text.indexOf("\t", at) + 1);
      if (text[t + 1] === "E") ++errors;
      else ++warnings;
    }
    at = end + 1;
  }
  return {head, errors, warnings};
}

// The diagnostics kept parsed at hand: far more than the editor marks.
export const headMax = 1000;

// An assembly's result from its parts: diags, asm_go's lines, parsed in
// full only when errors is asked for (a source of many thousand faulty
// lines costs that only when a host or a refused run wants them all).
export function result(bytes, map, diags, counted = diagHead(diags, headMax), text = undefined) {
  let all = null;
  return {text, bytes, map, diags, head: counted.head, errorCount: counted.errors, warningCount: counted.warnings,
          get errors() {
            return all || (all = diags.split("\n").filter((l) => l).map(diagLine));
          }};
}

// The assembler called on text (a string, or its UTF-8 in parts): the
// image, the map and asm_go's lines.
export function assembleIn(m, text) {
  const parts = typeof text === "string" ? [enc.encode(text)] : text;
  let p = m._asm_in(parts.reduce((n, b) => n + b.length, 0));
  for (const b of parts) {
    m.HEAPU8.set(b, p);
    p += b.length;
  }
  const n = m._asm_go();
  const bp = m._asm_bytes();
  const bytes = m.HEAPU8.slice(bp, bp + n);
  const mp = m._asm_map() >> 2;
  const map = m.HEAPU32.slice(mp, mp + m._asm_map_size());
  const tp = m._asm_text();
  return {bytes, map, diags: dec.decode(m.HEAPU8.subarray(tp, tp + m._asm_text_size()))};
}

// {bytes, errors: [{line, col, message, severity, fixes}], map, head,
// errorCount, warningCount}: map[offset] is the 1-based line of the
// image's byte there (0: none). Errors and warnings, in source order;
// col counts the line's UTF-8 bytes; fixes (when there are any) are
// {line, col, endLine, endCol, name, text}, counted the same way, the end
// excluded. head: the first headMax of them.
export function assemble(text) {
  if (!wasm) throw new Error("the assembler is still loading");
  const r = assembleIn(wasm, text);
  return result(r.bytes, r.map, r.diags, diagHead(r.diags, headMax), text);
}

// The image's source: its instructions as the debugger lists them, db
// lines where bytes are no instruction.
export function disassemble(bytes) {
  if (!wasm) throw new Error("the assembler is still loading");
  put(bytes);
  wasm._asm_dis();
  return textOut();
}

// ---------------------------------------------------------------- links
async function through(stream, bytes) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

// A source as a link's src= bytes (before base64), and back; promises, as
// the streams run asynchronously. A link holds at most 1 MiB of source
// once inflated.
export async function packSource(text) {
  return through(new CompressionStream("deflate-raw"), enc.encode(text));
}

export const srcMax = 1 << 20;
const piece = 1 << 12;  // deflate's bytes fed at a time: at most about 4 MiB of text each
// A task's turn, with none of setTimeout's clamping: the inflated text is
// read before the next piece goes in.
const turn = () => new Promise((resolve) => {
  const c = new MessageChannel();
  c.port1.onmessage = resolve;
  c.port2.postMessage(0);
});

// Inflated a piece at a time, each once the text before it was read, so
// that a link which inflates to far more than srcMax stops there, within
// a frame or two.
export async function unpackSource(bytes) {
  const inflate = new DecompressionStream("deflate-raw");
  const writer = inflate.writable.getWriter();
  const reader = inflate.readable.getReader();
  const over = () => Object.assign(new Error("over 1 MiB"), {reason: "it is over 1 MiB"});
  const parts = [];
  let n = 0, stop = false;
  const read = (async () => {
    for (;;) {
      const {done, value: part} = await reader.read();
      if (done) return;
      n += part.length;
      if (n > srcMax) {
        stop = true;
        throw over();
      }
      parts.push(part);
    }
  })();
  read.catch(() => {});
  try {
    for (let i = 0; i < bytes.length && !stop; i += piece) {
      await writer.write(bytes.subarray(i, i + piece));
      await turn();
    }
    if (!stop) await writer.close();
    await read;
  } catch (e) {
    reader.cancel().catch(() => {});
    writer.abort().catch(() => {});
    throw e.reason ? e : stop ? over() : e;
  }
  if (stop) throw over();
  return new TextDecoder("utf-8", {fatal: true}).decode(await new Blob(parts).arrayBuffer());
}
