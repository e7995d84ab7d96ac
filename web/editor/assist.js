// Help where one types: a hover (or F1 at the cursor) on a mnemonic,
// register or directive, or on an INT 21h function's number in a
// `mov ah, …` line, says what it does in tamrel, its bytes and an example;
// completion offers the mnemonics, registers, directives, the source's
// labels and, after `mov ah,`, the INT 21h functions. Both come from the
// help table (src/asm/help.cpp), written as help.js at build time.
import {hoverTooltip, showTooltip, EditorView} from "@codemirror/view";
import {StateField, StateEffect} from "@codemirror/state";
import {autocompletion} from "@codemirror/autocomplete";
import {help} from "./help.js";
import {mnemonics} from "./mnemonics.js";

const rowsOf = new Map();
// A word's rows: what it does first, then the opcodes, then NASM's forms.
for (const [table, word, cells] of help) {
  if (!word) continue;
  if (!rowsOf.has(word)) rowsOf.set(word, []);
  rowsOf.get(word).push({table, cells});
}
const order = {w: 0, o: 1, n: 2, d: 3};
for (const rows of rowsOf.values()) rows.sort((a, b) => order[a.table] - order[b.table]);
const registers = "ax bx cx dx sp bp si di al ah bl bh cl ch dl dh".split(" ");
const directives = ["org", "db", "dw", "times", "equ"];
const dos = help.filter((r) => r[0] === "d" && r[1]);
const runs = new Set(help.filter((r) => r[0] === "o").map((r) => r[1]));
const refused = new Set(mnemonics.filter((m) => !runs.has(m)));

const wordChar = /[\w.$#@~?]/;

// The word around pos in line (offsets in the line): {from, to, text}.
function wordAt(text, pos) {
  let from = pos, to = pos;
  while (from > 0 && wordChar.test(text[from - 1])) --from;
  while (to < text.length && wordChar.test(text[to])) ++to;
  return from < to ? {from, to, text: text.slice(from, to)} : null;
}

// A number as NASM writes it (12, 12h, 0x12, 0Ch), or NaN.
export function numberOf(w) {
  const s = w.toLowerCase().replace(/_/g, "");
  let m;
  if ((m = /^(?:0x|\$|0h)([0-9a-f]+)$/.exec(s)) || (m = /^([0-9][0-9a-f]*)h$/.exec(s))) return parseInt(m[1], 16);
  if ((m = /^([0-9]+)d?$/.exec(s))) return parseInt(m[1], 10);
  if ((m = /^([01]+)[by]$/.exec(s))) return parseInt(m[1], 2);
  if ((m = /^([0-7]+)[oq]$/.exec(s))) return parseInt(m[1], 8);
  return NaN;
}

const ahLine = /^\s*(?:[A-Za-z_.?@][\w.$#@~?]*:?\s+)?mov\s+ah\s*,\s*/i;

// The help rows for the word at pos in line: [{title, rows}] or null.
export function helpAt(text, pos) {
  const w = wordAt(text, pos);
  if (!w) return null;
  const m = ahLine.exec(text);
  if (m && w.from >= m[0].length && /^[0-9$]/.test(w.text)) {
    const n = numberOf(w.text);
    if (Number.isNaN(n)) return null;
    const key = n.toString(16).toUpperCase().padStart(2, "0") + "h";
    const row = help.find((r) => r[0] === "d" && r[1] === key) || help.find((r) => r[0] === "d" && !r[1]);
    return {from: w.from, to: w.to, title: `INT 21h function ${key}`, rows: [{table: "d", cells: row[2]}]};
  }
  const lw = w.text.toLowerCase();
  const rows = rowsOf.get(lw) || (refused.has(lw) ? [{table: "x", cells: []}] : null);
  return rows ? {from: w.from, to: w.to, title: lw, rows} : null;
}

// Markdown's `code` as code elements.
function inline(parent, text) {
  text.split(/`([^`]*)`/).forEach((part, i) => {
    if (i % 2) {
      const c = document.createElement("code");
      c.textContent = part;
      parent.append(c);
    } else if (part) {
      parent.append(part);
    }
  });
}

// A help's lines as plain text (what a screen reader is told) and as DOM.
export function helpLines(h) {
  const lines = [];
  for (const {table, cells} of h.rows) {
    if (table === "w") lines.push(`${cells[0]}.`, `Bytes: ${cells[1]}.`, `Example: ${cells[2]}`);
    else if (table === "o") lines.push(`${cells[0]}: ${cells[1]}: ${cells[2]}${/^\d$/.test(cells[3]) ? ` (${cells[3]} bytes)` : ""}`);
    else if (table === "n") lines.push(`${cells[0]} is ${cells[1]}${cells[2] ? `: ${cells[2]}` : ""}`);
    else if (table === "d") lines.push(`${cells[1]}: ${cells[2]}`);
    else if (table === "x") lines.push("an 8086 instruction tamrel does not run: the assembler's message says what to write instead");
  }
  return lines;
}

function helpDom(h) {
  const e = document.createElement("div");
  e.className = "cm-help";
  e.setAttribute("role", "tooltip");
  const t = document.createElement("strong");
  t.textContent = h.title;
  e.append(t);
  for (const l of helpLines(h)) {
    const p = document.createElement("div");
    inline(p, l);
    e.append(p);
  }
  return e;
}

function helpFor(state, pos) {
  const line = state.doc.lineAt(pos);
  if (line.length > 4096) return null;  // no help inside an endless line
  const h = helpAt(line.text, pos - line.from);
  return h && {...h, from: line.from + h.from, to: line.from + h.to};
}

const hover = hoverTooltip((view, pos) => {
  const h = helpFor(view.state, pos);
  return h && {pos: h.from, end: h.to, above: true, create: () => ({dom: helpDom(h)})};
});

// F1 shows the help of the word at the cursor (and tells a screen reader),
// Escape or any edit or move hides it.
const showHelp = StateEffect.define();
const keyHelp = StateField.define({
  create: () => null,
  update(v, tr) {
    for (const e of tr.effects) if (e.is(showHelp)) return e.value;
    return tr.docChanged || tr.selection ? null : v;
  },
  provide: (f) => showTooltip.from(f, (h) => h && {pos: h.from, above: true, create: () => ({dom: helpDom(h)})}),
});

export const helpKeys = [
  {key: "F1", run: (v) => {
    const h = helpFor(v.state, v.state.selection.main.head);
    const said = h ? `${h.title}: ${helpLines(h).join(" ")}` : "no help for this word";
    v.dispatch({effects: [showHelp.of(h), EditorView.announce.of(said)]});
    return true;
  }},
  {key: "Escape", run: (v) => {
    if (!v.state.field(keyHelp)) return false;
    v.dispatch({effects: showHelp.of(null)});
    return true;
  }},
];

// ------------------------------------------------------------ completion
const labelRe = /^\s*([A-Za-z_.?@][\w.$#@~?]*)(?::|\s+(?:db|dw|equ|times)\b)/i;
const labelLines = 20000;  // a huge source: the labels of its first lines

function labels(doc) {
  const out = new Set();
  let n = 0;
  for (const it = doc.iterLines(); !it.next().done && n < labelLines; ++n) {
    const m = labelRe.exec(it.value);
    if (m && !rowsOf.has(m[1].toLowerCase())) out.add(m[1]);
  }
  return [...out];
}

const mnemonicOptions = mnemonics.map((m) => ({label: m, type: "keyword", boost: runs.has(m) ? 2 : -1,
                                               detail: runs.has(m) ? "" : "not run by tamrel"}))
  .concat(directives.map((d) => ({label: d, type: "keyword", detail: "directive"})));
const registerOptions = registers.map((r) => ({label: r, type: "variable"}));
const dosOptions = dos.map(([, key, cells]) => ({label: key, type: "constant", detail: cells[1], boost: 1}));

function complete(ctx) {
  const line = ctx.state.doc.lineAt(ctx.pos);
  if (ctx.pos - line.from > 4096) return null;
  const before = line.text.slice(0, ctx.pos - line.from);
  if (/;/.test(before.replace(/'[^']*'|"[^"]*"/g, ""))) return null;  // in a comment
  const word = ctx.matchBefore(/[\w.$#@~?]*/);
  if (!ctx.explicit && word.from === word.to) {
    if (!ahLine.test(before) || !/,\s*$/.test(before)) return null;
  }
  if (ahLine.test(before) && /,\s*[\w]*$/.test(before)) return {from: word.from, options: dosOptions, validFor: /^\w*$/};
  const head = before.slice(0, word.from - line.from);
  // The statement's first word: a mnemonic or directive; after it, an operand.
  const first = /^\s*(?:[A-Za-z_.?@][\w.$#@~?]*:\s*)?$/.test(head) || /^\s*$/.test(head);
  const options = first ? mnemonicOptions
    : registerOptions.concat(labels(ctx.state.doc).map((l) => ({label: l, type: "variable", detail: "label"})));
  return {from: word.from, options, validFor: /^[\w.$#@~?]*$/};
}

export const assist = [hover, keyHelp, autocompletion({override: [complete], icons: false})];
