// The page's source editor: CodeMirror 6 with NASM highlighting, line
// numbers, the assembler's diagnostics as lint marks, a gutter of
// breakpoints and the debugger's next line marked, help and completion
// (assist.js), a fix offered where a diagnostic has one. esbuild bundles this
// file and CodeMirror into the page's editor.js.
import {EditorState, StateEffect, StateField, RangeSet, Compartment} from "@codemirror/state";
import {
  EditorView, keymap, lineNumbers, gutter, GutterMarker, Decoration, drawSelection, highlightActiveLine,
  highlightSpecialChars,
} from "@codemirror/view";
import {StreamLanguage, syntaxHighlighting, HighlightStyle, indentUnit} from "@codemirror/language";
import {defaultKeymap, history, historyKeymap, insertNewlineAndIndent} from "@codemirror/commands";
import {lintGutter, lintKeymap, setDiagnostics} from "@codemirror/lint";
import {tags as t} from "@lezer/highlight";
import {nasm} from "./nasm.js";
import {assist, helpKeys} from "./assist.js";

// ------------------------------------------------------------ breakpoints
// The lines with a breakpoint, as the page gives them; shown in a gutter
// of their own, which a click (or F9 on the cursor's line) toggles.
const setBreaks = StateEffect.define();
const setHere = StateEffect.define();

class BreakMarker extends GutterMarker {
  toDOM() {
    const e = document.createElement("span");
    e.className = "cm-break";
    e.textContent = "●";
    return e;
  }
}
const breakMarker = new BreakMarker();

class HereMarker extends GutterMarker {
  toDOM() {
    const e = document.createElement("span");
    e.className = "cm-here-arrow";
    e.textContent = "▶";
    return e;
  }
}
const hereMarker = new HereMarker();

// Lines (1-based) as a set of gutter markers at their starts.
function markers(state, lines, marker) {
  const starts = [];
  for (const l of lines) if (l >= 1 && l <= state.doc.lines) starts.push(state.doc.line(l).from);
  starts.sort((a, b) => a - b);
  return RangeSet.of(starts.map((p) => marker.range(p)));
}

const breaksField = StateField.define({
  create: () => RangeSet.empty,
  update(v, tr) {
    for (const e of tr.effects) if (e.is(setBreaks)) return markers(tr.state, e.value, breakMarker);
    return v.map(tr.changes);
  },
});

// The debugger's next line: a line decoration and an arrow in the gutter.
const hereLine = Decoration.line({class: "cm-here"});
const hereField = StateField.define({
  create: () => ({line: 0, deco: Decoration.none, gut: RangeSet.empty}),
  update(v, tr) {
    for (const e of tr.effects) {
      if (!e.is(setHere)) continue;
      const l = e.value;
      if (!(l >= 1 && l <= tr.state.doc.lines)) return {line: 0, deco: Decoration.none, gut: RangeSet.empty};
      const from = tr.state.doc.line(l).from;
      return {line: l, deco: Decoration.set([hereLine.range(from)]), gut: RangeSet.of([hereMarker.range(from)])};
    }
    if (!tr.docChanged) return v;
    return {line: 0, deco: Decoration.none, gut: RangeSet.empty};  // an edit: the mark no longer holds
  },
  provide: (f) => EditorView.decorations.from(f, (v) => v.deco),
});

// The line where a run ended (an illegal instruction, an endless loop, the
// image's end): marked until the next edit or run.
const setEnd = StateEffect.define();
const endLine = Decoration.line({class: "cm-end"});
const endField = StateField.define({
  create: () => Decoration.none,
  update(v, tr) {
    for (const e of tr.effects) {
      if (!e.is(setEnd)) continue;
      const l = e.value;
      return l >= 1 && l <= tr.state.doc.lines ? Decoration.set([endLine.range(tr.state.doc.line(l).from)]) : Decoration.none;
    }
    return tr.docChanged ? Decoration.none : v;
  },
  provide: (f) => EditorView.decorations.from(f),
});

// Dark, or light when the system asks for light, as the page is.
const base = {
  "&": {fontSize: "13px", height: "100%"},
  ".cm-scroller": {fontFamily: "monospace", lineHeight: "1.35"},
  ".cm-gutters": {border: "none"},
  ".cm-breaks": {width: "1.3em", cursor: "pointer"},
  ".cm-breaks .cm-gutterElement": {textAlign: "center"},
  ".cm-lineNumbers .cm-gutterElement": {cursor: "pointer"},
  ".cm-help": {padding: "2px 6px", maxWidth: "40em", fontSize: "12px"},
  ".cm-help strong": {fontFamily: "monospace"},
};
const dark = EditorView.theme({
  ...base,
  "&": {...base["&"], color: "#ddd", backgroundColor: "#111"},
  ".cm-content": {caretColor: "#fff"},
  "&.cm-focused .cm-cursor": {borderLeftColor: "#fff"},
  "&.cm-focused .cm-selectionBackground, .cm-selectionBackground, ::selection": {backgroundColor: "#264f78"},
  ".cm-gutters": {...base[".cm-gutters"], backgroundColor: "#181818", color: "#888"},
  ".cm-activeLine": {backgroundColor: "#1c1c1c"},
  ".cm-here": {backgroundColor: "#264f78 !important"},
  ".cm-break": {color: "#f55"},
  ".cm-here-arrow": {color: "#9cf"},
  ".cm-tooltip": {backgroundColor: "#222", color: "#eee", border: "1px solid #555"},
  ".cm-help code, .cm-diagnostic code": {color: "#e6c07b"},
  ".cm-diagnostic a": {color: "#9cf"},
  ".cm-end": {backgroundColor: "#4a2626 !important"},
}, {dark: true});
const light = EditorView.theme({
  ...base,
  "&": {...base["&"], color: "#111", backgroundColor: "#fdfdf8"},
  ".cm-content": {caretColor: "#000"},
  "&.cm-focused .cm-selectionBackground, .cm-selectionBackground, ::selection": {backgroundColor: "#c8dcf4"},
  ".cm-gutters": {...base[".cm-gutters"], backgroundColor: "#eeeee8", color: "#666"},
  ".cm-activeLine": {backgroundColor: "#f0f0e8"},
  ".cm-here": {backgroundColor: "#bcd6f5 !important"},
  ".cm-break": {color: "#c00"},
  ".cm-here-arrow": {color: "#246"},
  ".cm-help code, .cm-diagnostic code": {color: "#8a5a00"},
  ".cm-diagnostic a": {color: "#246"},
  ".cm-end": {backgroundColor: "#f5d0c8 !important"},
});

const darkColours = HighlightStyle.define([
  {tag: t.comment, color: "#7a9a6a"},
  {tag: t.keyword, color: "#7fb4ff"},
  {tag: t.variableName, color: "#e6c07b"},
  {tag: t.number, color: "#d19a66"},
  {tag: t.string, color: "#98c379"},
  {tag: t.labelName, color: "#c678dd"},
  {tag: t.meta, color: "#56b6c2"},
  {tag: t.operator, color: "#aaa"},
  {tag: t.invalid, color: "#f66"},
]);
const lightColours = HighlightStyle.define([
  {tag: t.comment, color: "#4a6a3a"},
  {tag: t.keyword, color: "#1c4fa0"},
  {tag: t.variableName, color: "#8a5a00"},
  {tag: t.number, color: "#a0460a"},
  {tag: t.string, color: "#2f6f1f"},
  {tag: t.labelName, color: "#7a2a90"},
  {tag: t.meta, color: "#17707a"},
  {tag: t.operator, color: "#555"},
  {tag: t.invalid, color: "#c00"},
]);
// The page's choice (data-theme on the root, panes.js) before the system's.
const lightScheme = window.matchMedia ? window.matchMedia("(prefers-color-scheme: light)") : null;
const isLight = () => {
  const chosen = document.documentElement.dataset.theme;
  return chosen ? chosen === "light" : !!(lightScheme && lightScheme.matches);
};
const looks = () => (isLight() ? [light, syntaxHighlighting(lightColours)] : [dark, syntaxHighlighting(darkColours)]);

const maxMarks = 1000;

// A paste of more than pieceMax characters goes in a piece (of whole
// lines where it can) each frame: CodeMirror's cost of a change grows with
// the text it puts in, and 50 MB at once would hold up the page for
// seconds. The pieces join into one step of the undo history.
const pieceMax = 1 << 18;
const frame = () => new Promise((r) => (document.hidden ? setTimeout(r, 0) : requestAnimationFrame(() => setTimeout(r, 0))));

// mapped.at: where the next piece goes, which the editor's update
// listener moves through any edit made meanwhile (-1: no paste goes on).
async function pasteInPieces(view, text, mapped) {
  const sel = view.state.selection.main;
  let from = sel.from, to = sel.to, first = true;
  for (let i = 0; i < text.length;) {
    let end = Math.min(text.length, i + pieceMax);
    if (end < text.length) {
      const nl = text.lastIndexOf("\n", end);
      if (nl > i) end = nl + 1;
    }
    const piece = text.slice(i, end);
    i = end;
    // The view follows the cursor at the last piece only.
    // The history joins a typing event to the one before it: the pieces
    // after the first are one, so that one undo takes the whole paste.
    view.dispatch({changes: {from, to, insert: piece}, selection: {anchor: from + piece.length},
                   scrollIntoView: i === text.length, userEvent: first ? "input.paste" : "input.type.paste"});
    first = false;
    mapped.at = from + piece.length;
    if (i < text.length) await frame();
    from = to = mapped.at;
  }
  mapped.at = -1;
}

// A 1-based line's position at col, 1-based and counted in the line's
// UTF-8 bytes as the assembler counts (past the end: the line's end).
function bytePos(doc, line, col) {
  if (!(line >= 1 && line <= doc.lines)) return -1;
  const l = doc.line(line);
  let bytes = 0, i = 0;
  for (; i < l.text.length && bytes < col - 1; ++i) {
    const c = l.text.codePointAt(i);
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (c >= 0x10000) ++i;
  }
  return l.from + i;
}

// A diagnostic's fixes as the lint tooltip's actions: each puts its text
// in place of its range. mark: where the diagnostic's mark begins; an edit
// since moves the mark, and the range with it.
function actions(doc, fixes, mark) {
  const out = [];
  for (const f of fixes || []) {
    const from = bytePos(doc, f.line, f.col), to = bytePos(doc, f.endLine, f.endCol);
    if (from < 0 || to < from) continue;
    out.push({name: f.name, apply: (view, at) => {
      const shift = at - mark, n = view.state.doc.length;
      view.dispatch({changes: {from: Math.min(n, from + shift), to: Math.min(n, to + shift), insert: f.text},
                     userEvent: "input.fix"});
    }});
  }
  return out;
}

// A message ending in " (lesson N)": that as a link to the lesson.
const lessonAt = / \(lesson (\d+)\)$/;
function messageDom(message, href, more) {
  const e = document.createElement("span");
  const m = lessonAt.exec(message);
  e.append(m ? message.slice(0, m.index) : message);
  if (m) {
    const a = document.createElement("a");
    a.href = href(+m[1]);
    a.textContent = `lesson ${m[1]}`;
    e.append(" (", a, ")");
  }
  if (more) e.append(more);
  return e;
}

export class Editor {
  // parent: the element; on: {change() at each edit, gutter(line), f9(line),
  // run(key) for Ctrl+Enter and F5 (false: the key is not taken),
  // lesson(n): the address of lesson n of the course (else #lesson=n)}.
  constructor(parent, on = {}) {
    this.on = on;
    this.quiet = 0;  // set while the page itself puts a text in
    this.pasting = {at: -1};  // a paste that goes in in pieces: where its next piece goes
    // Enter keeps the line's indent; an indent typed next takes its place
    // rather than adding to it (a tutorial's lines come with their own).
    // Where the cursor stood after the last Enter, until the next change.
    this.indented = null;
    const enter = (v) => {
      insertNewlineAndIndent(v);
      const head = v.state.selection.main;
      const line = v.state.doc.lineAt(head.head);
      this.indented = head.empty && line.from < head.head && line.text.trim() === "" ? head.head : null;
      return true;
    };
    const typed = (v, from, to, text) => {
      const at = this.indented;
      this.indented = null;
      if (at === null || from !== at || to !== at || !/^[ \t]/.test(text)) return false;
      const line = v.state.doc.lineAt(at);
      if (line.to !== at || line.text.trim() !== "") return false;
      v.dispatch({changes: {from: line.from, to: at, insert: text}, selection: {anchor: line.from + text.length},
                  userEvent: "input.type"});
      return true;
    };
    const toggle = (view, line) => {
      if (this.on.gutter) this.on.gutter(view.state.doc.lineAt(line.from).number);
      return true;
    };
    const clicks = {mousedown: (view, line) => toggle(view, line)};
    this.look = new Compartment();
    this.view = new EditorView({
      parent,
      state: EditorState.create({
        doc: "",
        extensions: [
          gutter({class: "cm-breaks", markers: (v) => v.state.field(breaksField), domEventHandlers: clicks}),
          gutter({class: "cm-here-gutter", markers: (v) => v.state.field(hereField).gut}),
          lineNumbers({domEventHandlers: clicks}),
          lintGutter(),
          highlightSpecialChars(),
          history(),
          drawSelection(),
          highlightActiveLine(),
          indentUnit.of("        "),
          StreamLanguage.define(nasm),
          this.look.of(looks()),
          breaksField,
          hereField,
          endField,
          assist,
          keymap.of([
            ...helpKeys, ...lintKeymap,
            {key: "F9", run: (v) => {
              if (this.on.f9) this.on.f9(v.state.doc.lineAt(v.state.selection.main.head).number);
              return true;
            }},
            {key: "Mod-Enter", run: () => !!this.on.run && this.on.run("Enter")},
            {key: "Enter", run: enter},
            {key: "F5", run: () => !!this.on.run && this.on.run("F5")},
            // No Tab: it moves the focus on, as everywhere on the page
            // (Ctrl+] and Ctrl+[ indent).
            ...defaultKeymap, ...historyKeymap,
          ]),
          EditorView.contentAttributes.of({"aria-label": "source", spellcheck: "false", autocorrect: "off",
                                           autocapitalize: "off"}),
          EditorView.inputHandler.of(typed),
          EditorView.domEventHandlers({paste: (e, view) => {
            const text = e.clipboardData && e.clipboardData.getData("text/plain");
            if (!text || text.length <= pieceMax) return false;
            e.preventDefault();
            pasteInPieces(view, text.replace(/\r\n?/g, "\n"), this.pasting);
            return true;
          }}),
          EditorView.updateListener.of((u) => {
            if (u.docChanged) this.indented = null;
            if (u.docChanged && this.pasting.at >= 0) this.pasting.at = u.changes.mapPos(this.pasting.at, 1);
            if (u.docChanged && !this.quiet && this.on.change) this.on.change();
          }),
        ],
      }),
    });
    if (lightScheme) lightScheme.addEventListener("change", () => this.relook());
    document.addEventListener("tamrel-theme", () => this.relook());
  }

  text() {
    return this.view.state.doc.toString();
  }

  // The text as CodeMirror holds it: the same object until an edit.
  doc() {
    return this.view.state.doc;
  }

  relook() {
    this.view.dispatch({effects: this.look.reconfigure(looks())});
  }

  // Puts a text in (with no change event: the caller knows).
  setText(text) {
    ++this.quiet;
    try {
      this.view.dispatch({changes: {from: 0, to: this.view.state.doc.length, insert: text},
                          selection: {anchor: 0}, scrollIntoView: true});
    } finally {
      --this.quiet;
    }
  }

  // The diagnostics: {line, col, message, severity}, line and col 1-based,
  // col counted in the line's UTF-8 bytes, as the assembler counts. Only
  // the first maxMarks are marked: a paste of many thousand faulty lines
  // costs the editor no more than that.
  // A diagnostic with fixes offers each as an action; a message that
  // ends in " (lesson N)" links to the lesson. total: how many there are
  // in all, when list holds only the first (the last mark says how many
  // more there are).
  diagnostics(list, total = list.length) {
    const doc = this.view.state.doc;
    const enc = new TextEncoder();
    const out = [];
    const href = this.on.lesson || ((n) => `#lesson=${n}`);
    for (const d of list.slice(0, maxMarks)) {
      if (!(d.line >= 1 && d.line <= doc.lines)) continue;
      let l = doc.line(d.line);
      const bytes = enc.encode(l.text);
      const col = new TextDecoder().decode(bytes.subarray(0, Math.max(0, d.col - 1))).length;
      let from = Math.min(l.from + col, l.to);
      // At a line's end (or in its trailing blanks) a mark would be a
      // point or a blank no one sees: it covers the line's last word; on a
      // blank line it goes to the next line's first word (of the next 20).
      if (l.text.slice(from - l.from).trim() === "" && l.text.trim() !== "")
        from = l.from + /\S+\s*$/.exec(l.text).index;
      for (let n = l.number + 1; l.text.trim() === "" && n <= Math.min(doc.lines, d.line + 20); ++n) {
        const next = doc.line(n);
        if (next.text.trim() === "") continue;
        l = next;
        from = l.from + /^\s*/.exec(l.text)[0].length;
      }
      // The mark covers the word at the column (or the rest of the line).
      const word = /^[^\s,;]*/.exec(l.text.slice(from - l.from))[0].length;
      const mark = {from, to: Math.min(l.to, from + Math.max(word, 1)), severity: d.severity, message: d.message,
                    source: "tamrel-asm"};
      if (d.fixes) mark.actions = actions(doc, d.fixes, from);
      if (lessonAt.test(d.message)) mark.renderMessage = () => messageDom(d.message, href, "");
      out.push(mark);
    }
    const more = total - Math.min(list.length, maxMarks);
    if (more > 0 && out.length) {
      const last = out[out.length - 1], message = last.message, said = ` (… and ${more.toLocaleString("en-US")} more)`;
      last.message = message + said;
      last.renderMessage = () => messageDom(message, href, said);
    }
    this.view.dispatch(setDiagnostics(this.view.state, out));
  }

  // The lines marked with a breakpoint, where the edits since have moved
  // them.
  breakLines() {
    const doc = this.view.state.doc;
    const out = [];
    for (let c = this.view.state.field(breaksField).iter(); c.value; c.next()) out.push(doc.lineAt(c.from).number);
    return out;
  }

  // Marks the lines with a breakpoint (1-based).
  breaks(lines) {
    this.view.dispatch({effects: setBreaks.of(lines)});
  }

  // Marks the debugger's next line and scrolls it into view (0: none); it
  // stays in view when the editor's box changes size (a phone's tab shown,
  // or the step controls' bar beside it).
  here(line) {
    if (!this.keepsHere) {
      this.keepsHere = true;
      new ResizeObserver(() => {
        const n = this.hereLine(), doc = this.view.state.doc;
        if (n >= 1 && n <= doc.lines) this.view.dispatch({effects: EditorView.scrollIntoView(doc.line(n).from, {y: "nearest"})});
      }).observe(this.view.scrollDOM);
    }
    const doc = this.view.state.doc;
    const effects = [setHere.of(line)];
    if (line >= 1 && line <= doc.lines)
      effects.push(EditorView.scrollIntoView(doc.line(line).from, {y: "nearest"}));
    this.view.dispatch({effects});
  }

  // Marks the line a run ended at and scrolls it into view (0: none).
  ended(line) {
    const doc = this.view.state.doc;
    const effects = [setEnd.of(line)];
    if (line >= 1 && line <= doc.lines) effects.push(EditorView.scrollIntoView(doc.line(line).from, {y: "nearest"}));
    this.view.dispatch({effects});
  }

  hereLine() {
    return this.view.state.field(hereField).line;
  }

  focus() {
    this.view.focus();
  }

  // Puts the cursor at a line's start (1-based), in view, and the focus in.
  goto(line) {
    const doc = this.view.state.doc;
    if (!(line >= 1 && line <= doc.lines)) return;
    this.view.dispatch({selection: {anchor: doc.line(line).from}, scrollIntoView: true});
    this.view.focus();
  }
}
