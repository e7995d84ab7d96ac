// The link that carries a program: the page's address with #com=IMAGE or
// #src=SOURCE (the source's UTF-8, deflate-raw), and &in=INPUT, each in
// base64url (RFC 4648 section 5); ordinary base64, padded or not, is read
// too. The Copy link button (#copy) shows the link in #link.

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
export function linkTo(field, bytes, input) {
  return `${pageAddress()}#${field}=${b64url(bytes)}` + (input ? `&in=${b64url(input)}` : "");
}

// The fragment's fields, as written: a "+" stays a "+" (URLSearchParams
// would make it a space).
function fields(hash) {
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
// {source} (unpack gives its text), with input (bytes or null).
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
  if (field === "com") return {com: packed, input};
  try {
    return {source: await unpack(packed), input};
  } catch (e) {
    return {why: `the link's source cannot be read: ${e.reason || "it is not deflate-raw UTF-8"}: nothing was loaded`};
  }
}

// Shows url under the terminal, selected (Copy link).
export function showLink(url) {
  const box = document.getElementById("link");
  box.value = url;
  box.hidden = false;
  box.select();
}
