// The assembler off the page's thread (a module worker): a text in, its
// image, map and diagnostics out (the text's UTF-8 comes in parts, as the
// page read it) (protocol.js lists the messages). The
// page sends one text at a time.
import tamrelAsm from "./asm.js";
import {assembleIn, diagHead, headMax} from "./source.js";

const loaded = tamrelAsm();

self.onmessage = async (e) => {
  if (!e.data || e.data.type !== "asm") return;
  const m = await loaded;
  const r = assembleIn(m, e.data.parts);
  const counted = diagHead(r.diags, headMax);
  postMessage({type: "asmed", bytes: r.bytes, map: r.map, diags: r.diags, counted}, [r.bytes.buffer, r.map.buffer]);
};
