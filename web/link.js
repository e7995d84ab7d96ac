// The link that carries a program: the page's address with #com=IMAGE or
// #src=SOURCE (the source's UTF-8, deflate-raw), and &in=INPUT, each in
// base64url (RFC 4648 section 5); ordinary base64, padded or not, is read
// too. The Copy link button (#copy) shows the link in #link.
import * as src from "./source.js";
import {inputBytes} from "./input.js";
import {status} from "./status.js";
import {grouped, copyText} from "./util.js";

export function b64url(bytes) {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// The bytes of base64url or base64 text; null when text is neither.
export function unb64(text) {
  if (!/^[A-Za-z0-9+/_-]*={0,2}$/.test(text)) return null;
  const t = text.replace(/=+$/, "").replace(/-/g, "+").replace(/_/g, "/");
  if (t.length % 4 === 1) return null;
  try {
    return Uint8Array.from(atob(t + "==".slice(0, (4 - (t.length % 4)) % 4)), (c) => c.charCodeAt(0));
  } catch (e) {
    return null;
  }
}

// The page's own address, without a link.
export const pageAddress = () => location.href.replace(/#.*$/, "");

// The link to field ("com" or "src") holding bytes, with input when given.
function linkTo(field, bytes, input) {
  return `${pageAddress()}#${field}=${b64url(bytes)}` + (input ? `&in=${b64url(input)}` : "");
}

// The fragment's fields, as written: a "+" stays a "+" (URLSearchParams
// would make it a space).
export function fields(hash) {
  const f = new Map();
  for (const part of hash.replace(/^#/, "").split("&")) {
    const i = part.indexOf("=");
    if (i < 0) continue;
    try {
      f.set(part.slice(0, i), decodeURIComponent(part.slice(i + 1)));
    } catch (e) {
      f.set(part.slice(0, i), "\0");  // no base64 either
    }
  }
  return f;
}

// What hash links to: null when it holds no link; else {why} when it
// cannot be read (nothing is to be loaded), or {com} (the image) or
// {source, field} (unpack gives its text; field is the src= as written),
// with input (bytes or null) and run (false when the link says run=0: the
// program waits for Run).
export async function readLink(hash, unpack) {
  const f = fields(hash);
  if (!f.has("com") && !f.has("src") && !f.has("in")) return null;
  if (!f.has("com") && !f.has("src"))
    return {why: "the link gives an input (in=) but no program (com=) or source (src=): nothing was run"};
  const field = f.has("src") ? "src" : "com";
  const packed = unb64(f.get(field));
  const input = f.has("in") ? unb64(f.get("in")) : null;
  if (!packed || (f.has("in") && !input)) {
    const what = !packed ? (field === "src" ? "source (src=)" : "program (com=)") : "input (in=)";
    return {why: `the link's ${what} is not base64 or base64url: nothing was loaded`};
  }
  const run = f.get("run") !== "0";
  if (field === "com") return {com: packed, input, run};
  try {
    return {source: await unpack(packed), input, run, field: f.get("src")};
  } catch (e) {
    return {why: `the link's source cannot be read: ${e.reason || "it is not deflate-raw UTF-8"}: nothing was loaded`};
  }
}

// The link to program (program.js) and the input: #src= when the program
// is the editor's (a promise: the compression runs asynchronously), else
// #com=; with no program loaded, the page's own address, which opens the
// banner. Null when the source has errors.
function link(program) {
  const p = program.prog, text = program.editor.text();
  if (p.fromEditor && new TextEncoder().encode(text).length > src.srcMax) {
    // More source than a link's src= may hold: the link carries the image.
    const r = program.editorProgram("no link made");
    return r && linkTo("com", r.bytes, inputBytes());
  }
  if (p.fromEditor) return src.packSource(text).then((s) => linkTo("src", s, inputBytes()));
  if (!p.bytes) return pageAddress();
  return linkTo("com", p.bytes, inputBytes());
}

// Copy link: the link shown under the terminal, selected, and put on the
// clipboard; other() gives another link to copy instead (an open
// exercise's), or null.
export function copyLink(program, other = () => null) {
  document.getElementById("copy").onclick = async () => {
    const l = other() || link(program);
    if (l === null) return;  // the source has errors: the status line says so
    const url = typeof l === "string" ? l : await l;
    const box = document.getElementById("link");
    box.value = url;
    box.hidden = false;
    box.select();
    const big = program.prog.fromEditor && !/#(src|ex)=/.test(url)
      ? `: the source is over ${grouped(src.srcMax)} bytes, more than a link carries, so the link carries the program it assembles to (com=)` : "";
    status(((await copyText(url)) ? "link copied" : "the link is below: copy it from there") + big);
  };
}
