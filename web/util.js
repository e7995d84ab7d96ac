// Helpers the page's scripts share: saving bytes or text as a file, the
// clipboard, and counts as the page writes them.

// 1,234,567
export const count = (n) => n.toLocaleString("en-US");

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
