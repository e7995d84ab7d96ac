// A program as a source: the assembler in the page's own thread (asm.js,
// src/web/assembler.cpp), an image as the source that assembles back to it, and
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

function put(bytes) {
  const p = wasm._asm_in(bytes.length);
  wasm.HEAPU8.set(bytes, p);
}

function textOut() {
  const p = wasm._asm_text();
  return dec.decode(wasm.HEAPU8.subarray(p, p + wasm._asm_text_size()));
}

// {bytes, errors: [{line, col, message, severity}], map}: map[offset] is
// the 1-based line of the image's byte there (0: none). Errors and
// warnings, in source order; col counts the line's UTF-8 bytes.
export function assemble(text) {
  if (!wasm) throw new Error("the assembler is still loading");
  put(enc.encode(text));
  const n = wasm._asm_go();
  const bp = wasm._asm_bytes();
  const bytes = wasm.HEAPU8.slice(bp, bp + n);
  const mp = wasm._asm_map() >> 2;
  const map = wasm.HEAPU32.slice(mp, mp + wasm._asm_map_size());
  const errors = [];
  for (const l of textOut().split("\n")) {
    if (!l) continue;
    const [line, col, kind, ...rest] = l.split("\t");
    errors.push({line: +line, col: +col, message: rest.join("\t"), severity: kind === "E" ? "error" : "warning"});
  }
  return {bytes, errors, map};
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
