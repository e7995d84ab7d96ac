// The input box (#inputbox): the run's keys as a text or a file's bytes,
// shown as text but kept exact (a textarea would make each CR LF an LF)
// until they are edited. A text is kept in the browser for the next visit.
import {grouped, plural, same, stored, store} from "./util.js";
import {status} from "./status.js";

const $ = (id) => document.getElementById(id);
const box = $("input");
const encoder = new TextEncoder();

let file = null;    // the box's bytes, when a file or an example's input gave them
let exact = true;   // whether the box's text is those bytes (as UTF-8)

// The run's input: null means the keys typed into the terminal.
export function inputBytes() {
  if (file) return file;
  const t = box.value;
  return t === "" ? null : encoder.encode(t);
}

export function setInput(bytes) {
  file = bytes && bytes.length ? bytes : null;
  $("inputname").textContent = "";
  box.value = file ? new TextDecoder().decode(file) : "";
  exact = !file || same(encoder.encode(box.value), file);
  if (file) $("inputbox").open = true;
  store("tamrel.input", exact && box.value !== "" ? box.value : null);
}

// The input text of the last visit, back in the box; gives whether there
// was one.
export function keptInput() {
  const t = stored("tamrel.input");
  setInput(t ? encoder.encode(t) : null);
  return !!t;
}

box.oninput = () => {
  // Edited, the box's text is the input, as UTF-8 with LF line ends.
  if (file && !exact)
    status(`the input is now the edited text (${grouped(encoder.encode(box.value).length)} bytes as UTF-8): ` +
           `the file's bytes that are no UTF-8 text, or its CR LF line ends, are gone`);
  file = null;
  exact = true;
  $("inputname").textContent = "";
  store("tamrel.input", box.value === "" ? null : box.value);
};
$("openinput").onclick = () => $("inputfile").click();
$("inputfile").onchange = async () => {
  const f = $("inputfile").files[0];
  if (!f) return;
  file = new Uint8Array(await f.arrayBuffer());
  exact = false;
  box.value = "";
  $("inputname").textContent = `${f.name}: ${plural(file.length, "byte")}`;
  store("tamrel.input", null);
};
