// The debugger's listing as rows that read like a source: the worker's
// lines (one per instruction, or per byte it cannot run) folded so that
// data reads as data. With the source the run came from, a row starts at
// each source line's first byte and shows that line's own text (labels,
// numbers and strings as written), the bytes of the rest of the line
// folded into it; without one, a run of bytes listed one `db` each is one
// row, `db "Hello", 13, 10, "$"`. Each row keeps the columns of the first
// byte it holds (image offset, program address, up to four bytes).

const cols = /^(\S+ \S+  )((?:[0-9a-f]{2} )+(?:\([0-9a-f ]+\) )?)\s*(.*)$/;
const bytesWidth = 14;  // the bytes column of a listed line, as the trace pads it

// A listed line's parts: {off, head (its columns before the bytes), bytes
// (the byte values), text (the instruction), line (the line itself)}.
function parse(line) {
  const m = cols.exec(line);
  const off = parseInt(line.slice(0, line.indexOf(" ")), 16);
  if (!m) return {off, head: line, bytes: [], text: "", line};
  const bytes = m[2].replace(/\(.*\)/, "").trim().split(" ").map((h) => parseInt(h, 16));
  return {off, head: m[1], bytes, text: m[3], line};
}

// One byte listed as `db 0x..`: a byte the scan cannot run, or one of a cut instruction.
const single = (p) => p.bytes.length === 1 && /^db 0x[0-9a-f]{1,2}$/.test(p.text);

// The bytes as NASM data: printable runs quoted, the others in decimal
// below 20h (13, 10) and in hex above.
export function dataText(bytes) {
  const parts = [];
  let run = "";
  for (const b of bytes) {
    if (b >= 0x20 && b < 0x7f && b !== 0x22) {
      run += String.fromCharCode(b);
      continue;
    }
    if (run) parts.push(`"${run}"`);
    run = "";
    parts.push(b < 0x20 ? String(b) : `0x${b.toString(16).padStart(2, "0")}`);
  }
  if (run) parts.push(`"${run}"`);
  return `db ${parts.join(", ")}`;
}

// A source line as a row shows it: its comment dropped, its spacing
// outside strings made single spaces.
export function sourceText(line) {
  let out = "", quote = "", space = false;
  for (const c of line) {
    if (quote) {
      out += c;
      if (c === quote) quote = "";
      continue;
    }
    if (c === ";") break;
    if (c === " " || c === "\t") {
      space = out.length > 0;
      continue;
    }
    if (space) out += " ";
    space = false;
    if (c === '"' || c === "'" || c === "`") quote = c;
    out += c;
  }
  return out;
}

const bytesColumn = (bytes) => {
  const shown = bytes.slice(0, 4).map((b) => b.toString(16).padStart(2, "0") + " ").join("");
  return (bytes.length > 4 ? shown + "… " : shown).padEnd(bytesWidth);
};

// The listed lines' parts, for rows.
export const parseLines = (lines) => lines.map(parse);

// The rows of the listed lines' parts: [{off, end, text}], end the offset after
// the last byte the row holds. source: {map (the source line of each
// byte of the image, 0 for none), lines (the source's lines)} or null;
// starts: offsets that begin a row of their own (where the run has stood).
export function rows(parts, source, starts = new Set()) {
  const out = [];
  const map = source && source.map;
  const lineOf = (off) => (map && off < map.length ? map[off] : 0);
  const starting = (q) => {
    const l = lineOf(q.off);
    return l && l <= source.lines.length && (q.off === 0 || lineOf(q.off - 1) !== l);
  };
  // A byte whose source line is that byte alone (a listing made a source
  // gives one such line per byte): folded as data too.
  const lone = (q) => single(q) && (!starting(q) || /^db [^,\s]+$/i.test(sourceText(source.lines[lineOf(q.off) - 1])));
  for (let i = 0; i < parts.length;) {
    const p = parts[i];
    const l = lineOf(p.off);
    const bytes = p.bytes.slice();
    let j = i + 1;
    let text = p.text;
    if (starting(p) && !lone(p)) {
      // The source line's first byte: its text, and its other bytes with it.
      while (j < parts.length && lineOf(parts[j].off) === l && !starts.has(parts[j].off)) bytes.push(...parts[j++].bytes);
      if (j < parts.length && lineOf(parts[j].off) === l) {
        j = i + 1;  // a jump split the line: its pieces as the scan lists them
        bytes.length = p.bytes.length;
      } else {
        text = sourceText(source.lines[l - 1]);
      }
    } else if (single(p)) {
      while (j < parts.length && lone(parts[j]) && !starts.has(parts[j].off)) bytes.push(...parts[j++].bytes);
      if (j > i + 1) text = dataText(bytes);
    }
    const end = j < parts.length ? parts[j].off : p.off + Math.max(1, bytes.length);
    out.push({off: p.off, end, text: j > i + 1 || text !== p.text ? `${p.head}${bytesColumn(bytes)}${text}` : p.line});
    i = j;
  }
  return out;
}
