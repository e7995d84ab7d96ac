// Opening a program: the Example list (#examples), Open… (#open, #file)
// and a file dropped anywhere on the page. A .asm opens as a source, a
// .com as its disassembly, and any other file by its content: text (a
// .txt, .s, .nasm or .inc source) as a source, else as a .com. An example
// opens as its source (as its disassembly when it has none), with its
// input when it has one. Opening a file sets the Example list back to
// none.
import {setInput} from "./input.js";
import {status, statusText} from "./status.js";

const $ = (id) => document.getElementById(id);

// Whether bytes are a text: UTF-8 with no NUL, and nearly all of it
// printable (tabs and line ends count as printable; a program's image
// has NULs, bytes that are no UTF-8, or controls).
export function isText(bytes) {
  let text;
  try {
    text = new TextDecoder("utf-8", {fatal: true}).decode(bytes);
  } catch (e) {
    return false;
  }
  let odd = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c === 0) return false;
    if ((c < 0x20 && c !== 0x09 && c !== 0x0a && c !== 0x0d && c !== 0x0c) || c === 0x7f) ++odd;
  }
  return odd * 100 <= text.length;
}

// load(bytes, name) opens a .com; program.loadSource a source.
export function opening(program, load) {
  // A source that is no UTF-8 (a CP932 one, say) opens with each byte that
  // is not as U+FFFD, and the status line says so: its bytes differ from
  // the file's there, which tamrel-asm would keep.
  async function openFile(f) {
    const bytes = new Uint8Array(await f.arrayBuffer());
    $("examples").value = "";
    if (/\.com$/i.test(f.name) || (!/\.asm$/i.test(f.name) && !isText(bytes))) return load(bytes, f.name);
    let text, utf8 = true;
    try {
      text = new TextDecoder("utf-8", {fatal: true}).decode(bytes);
    } catch (e) {
      text = new TextDecoder().decode(bytes);
      utf8 = false;
    }
    program.loadSource(text, f.name);
    if (!utf8)
      status(`${statusText()} — ${f.name} is not UTF-8 text: its bytes that are no UTF-8 show as \ufffd, ` +
             `and assemble and save as its UTF-8, EF BF BD (tamrel-asm keeps the file's bytes)`);
  }

  // Any other program opened (a link, a file, a lesson, the host's):
  // no example is chosen any more.
  let choosing = false;
  program.on("loaded", () => {
    if (!choosing) $("examples").value = "";
  });
  async function example(e) {
    const r = await fetch(`examples/${e.name}.${e.asm ? "asm" : "com"}`);
    const got = e.asm ? await r.text() : new Uint8Array(await r.arrayBuffer());
    choosing = true;
    try {
      if (e.asm) program.loadSource(got, `${e.name}.asm`);
      else load(got, `${e.name}.com`);
    } finally {
      choosing = false;
    }
    const i = e.in ? await fetch(`examples/${e.name}.in`) : null;
    setInput(i && i.ok ? new Uint8Array(await i.arrayBuffer()) : null);
  }

  let examples = [];  // the Example list: {name, asm, in}
  fetch("examples/examples.json")
    .then((r) => r.json())
    .then((list) => {
      examples = list;
      for (const e of list) $("examples").add(new Option(`${e.name}${e.asm ? ".asm" : ".com"}`, `${e.name}.com`));
    })
    .catch(() => {});
  $("examples").onchange = () => {
    const e = examples.find((x) => `${x.name}.com` === $("examples").value);
    if (e) example(e);
  };

  $("open").onclick = () => $("file").click();
  $("file").onchange = async () => {
    const f = $("file").files[0];
    if (f) openFile(f);
  };

  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", async (e) => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    const f = e.dataTransfer.files[0];
    if (f) openFile(f);
  });
}
