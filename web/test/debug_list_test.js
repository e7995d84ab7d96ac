// The debugger's listing rows (web/debug_list.js) in node alone: a table
// of listed lines, with and without a source, and the rows they give.
"use strict";
const assert = require("assert");
const {pageModule} = require("./lib.js");

const L = (off, bytes, text) => {
  const b = bytes.map((x) => x.toString(16).padStart(2, "0") + " ").join("").padEnd(14);
  return `${off.toString(16).padStart(4, "0")} ${(off + 0x100).toString(16).padStart(4, "0")}  ${b}${text}`;
};
const hello = [L(0, [0xb4, 0x09], "mov ah,0x9"), L(2, [0xba, 0x07, 0x01], "mov dx,0x107"), L(5, [0xcd, 0x21], "int 0x21"),
  ...[..."Hi\r\n$"].map((c, i) => L(7 + i, [c.charCodeAt(0)], `db 0x${c.charCodeAt(0).toString(16)}`))];
const src = "org 100h\nstart: mov  ah, 9 ; write\nmov dx, msg\nint 21h\nmsg: db 'Hi', 13, 10, \"$\"\n".split("\n");
const map = [2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 5, 5];

const cases = [
  // [what, lines, source, starts, the rows' [offset, end, text after the columns]]
  ["no source: bytes it cannot run as one row of data", hello, null, [],
   [[0, 2, "mov ah,0x9"], [2, 5, "mov dx,0x107"], [5, 7, "int 0x21"], [7, 12, 'db "Hi", 13, 10, "$"']]],
  ["no source: a lone byte stays the trace's", [L(0, [0xcd, 0x20], "int 0x20"), L(2, [0x0f], "db 0xf")], null, [],
   [[0, 2, "int 0x20"], [2, 3, "db 0xf"]]],
  ["no source: a quote and high bytes in hex", [L(0, [0x22], "db 0x22"), L(1, [0xff], "db 0xff"), L(2, [0x41], "db 0x41")],
   null, [], [[0, 3, 'db 0x22, 0xff, "A"']]],
  ["no source: where the run stood begins a row", hello, null, [9],
   [[0, 2, "mov ah,0x9"], [2, 5, "mov dx,0x107"], [5, 7, "int 0x21"], [7, 9, 'db "Hi"'], [9, 12, 'db 13, 10, "$"']]],
  ["a source: its lines as written, comments dropped, strings kept", hello, {map, lines: src}, [],
   [[0, 2, "start: mov ah, 9"], [2, 5, "mov dx, msg"], [5, 7, "int 21h"], [7, 12, "msg: db 'Hi', 13, 10, \"$\""]]],
  ["a source line split where the run stood: its pieces as listed", hello, {map, lines: src}, [8],
   [[0, 2, "start: mov ah, 9"], [2, 5, "mov dx, msg"], [5, 7, "int 21h"], [7, 8, "db 0x48"], [8, 12, 'db "i", 13, 10, "$"']]],
  ["a listing made a source: one db line a byte, folded as data", hello,
   {map: [1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 8], lines: ["mov ah,0x9", "mov dx,0x107", "int 0x21", "db 0x48", "db 0x69",
                                                    "db 0xd", "db 0xa", "db 0x24"]}, [],
   [[0, 2, "mov ah,0x9"], [2, 5, "mov dx,0x107"], [5, 7, "int 0x21"], [7, 12, 'db "Hi", 13, 10, "$"']]],
];

(async () => {
  const {rows, parseLines} = await pageModule("debug_list.js");
  let failed = 0;
  for (const [what, lines, source, starts, want] of cases) {
    try {
      const got = rows(parseLines(lines), source, new Set(starts)).map((r) => [r.off, r.end, r.text.slice(25)]);
      assert.deepEqual(got, want);
      // A row of several bytes shows the first four, then "…".
      for (const r of rows(parseLines(lines), source, new Set(starts)))
        if (r.end - r.off > 4) assert.match(r.text, /^\S+ \S+  ([0-9a-f]{2} ){4}… /);
      console.log(`ok   ${what}`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${what}: ${e.message}`);
    }
  }
  process.exit(failed ? 1 : 0);
})();
