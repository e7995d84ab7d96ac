// NASM's syntax for CodeMirror's StreamLanguage: comments, labels,
// mnemonics and directives, registers, numbers in NASM's forms, strings,
// and $ / $$. Mnemonics tamrel does not run are still mnemonics here: the
// assembler's diagnostic says what to write instead. The list of them is
// the assembler's own (src/asm/words.h), written at build time, as are the
// later processors' mnemonics and MASM's words it refuses: those are
// errors here, never labels.
// Where an instruction stands (a line's first word, or the one after its
// label) a later mnemonic and MASM's frame words (.model, end, proc, ...)
// are errors, and MASM's operators (offset, ptr, ...) after it: elsewhere
// they may be labels' names.
import {mnemonics as mnemonicList, later, masm, frame} from "./mnemonics.js";

const mnemonics = new Set(mnemonicList);
const laterWords = new Set(later), masmWords = new Set(masm), frameWords = new Set(frame);
const directives = new Set(("db dw dd dq dt resb resw resd times equ org bits cpu section segment global extern " +
  "align alignb incbin short near far byte word dword ptr").split(" "));
const registers = new Set("al ah ax bl bh bx cl ch cx dl dh dx sp bp si di cs ds es ss".split(" "));

const number = /^(?:0[xh][0-9a-f_]+|0[bydtoq][0-9_]+|[0-9][0-9a-f_]*[hxbydtoq]?|\$[0-9][0-9a-f_]*)(?![\w.$#@~?])/i;

export const nasm = {
  name: "nasm",
  startState: () => ({start: true, insn: true}),
  token(stream, state) {
    if (stream.sol()) state.start = state.insn = true;
    if (stream.eatSpace()) return null;
    const first = state.start;
    state.start = false;
    const c = stream.peek();
    if (c === ";") {
      stream.skipToEnd();
      return "comment";
    }
    if (c === "'" || c === '"' || c === "`") {
      stream.next();
      let esc = false;
      for (let ch; (ch = stream.next()) !== undefined;) {
        if (ch === c && !esc) return "string";
        esc = c === "`" && ch === "\\" && !esc;
      }
      return "string";
    }
    if (stream.match(number)) return "number";
    if (stream.match("$$") || stream.eat("$")) {
      if (stream.match(/^[\w.$#@~?]+/)) return "variableName";  // $name: a symbol, not the position
      return "keyword";
    }
    const w = stream.match(/^[A-Za-z_.?@][\w.$#@~?]*/);
    if (w) {
      const lw = w[0].toLowerCase();
      const insn = state.insn;
      state.insn = false;
      if (stream.peek() === ":") {
        stream.next();
        state.insn = insn;
        return "labelName";
      }
      if (registers.has(lw)) return "variableName";
      if (mnemonics.has(lw)) return "keyword";
      if (insn ? laterWords.has(lw) || frameWords.has(lw) : masmWords.has(lw)) return "invalid";
      if (directives.has(lw)) return "meta";
      if (!first) return null;
      state.insn = true;  // a label without its colon: the instruction follows
      return "labelName";
    }
    if (stream.eat("[") || stream.eat("]")) return "bracket";
    stream.next();
    return "operator";
  },
  languageData: {commentTokens: {line: ";"}},
};
