// Helpers the page's scripts share: saving bytes or text as a file, the
// clipboard, numbers grouped as the page writes them, and a tiny event
// emitter.

// 1,234,567
export const grouped = (n) => n.toLocaleString("en-US");

// Downloads data (a Uint8Array or a string) as a file called name.
export function download(data, name, type = "application/octet-stream") {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([data], {type}));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

// Puts text on the clipboard; gives whether it could (without the
// clipboard API, as on a page not served over https or localhost, through
// a hidden text box).
export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (e) {
    const t = document.createElement("textarea");
    t.value = text;
    t.setAttribute("aria-hidden", "true");
    document.body.append(t);
    t.select();
    const ok = document.execCommand("copy");
    t.remove();
    return ok;
  }
}

// A tiny event emitter: on(type, fn) adds a listener, emit(type, detail)
// calls each listener of type with detail, in the order they were added.
export class Emitter {
  on(type, fn) {
    if (!this.listeners) this.listeners = new Map();
    if (!this.listeners.has(type)) this.listeners.set(type, []);
    this.listeners.get(type).push(fn);
    return this;
  }

  emit(type, detail) {
    for (const fn of (this.listeners && this.listeners.get(type)) || []) fn(detail);
  }
}

// Whether two byte arrays hold the same bytes.
export const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// "1 byte", "2 bytes", "1,234 errors".
export const plural = (n, one) => `${grouped(n)} ${one}${n === 1 ? "" : "s"}`;

// The browser's local storage (this device only), which may be off: then
// nothing is kept and nothing is found.
export function stored(key) {
  try {
    return localStorage.getItem(key);
  } catch (e) {
    return null;
  }
}

export function store(key, value) {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch (e) { /* storage may be off or full: the page goes on without it */ }
}

// Bytes as given by a script or a host: a Uint8Array, an ArrayBuffer or
// an array whose every element is an integer 0 to 255 (no holes); else
// null, never bytes made up from other values.
export function byteArray(v) {
  if (v instanceof Uint8Array) return v;
  if (v instanceof ArrayBuffer) return new Uint8Array(v);
  if (!Array.isArray(v)) return null;
  for (let i = 0; i < v.length; ++i) if (!(i in v) || !Number.isInteger(v[i]) || v[i] < 0 || v[i] > 255) return null;
  return new Uint8Array(v);
}
