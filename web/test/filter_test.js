// The page's output filter (web/screen.js) in node alone: a table of
// sequences and what reaches the terminal for each, then random output cut
// at random points, which must give what it gives whole, keep the filter's
// state small, and let through only sequences of the filter's list.
"use strict";
const assert = require("assert");
const {pageModule} = require("./lib.js");

const E = "\x1b";
const cases = [
  // [what, written, drawn]
  ["text and the usual controls", "ab\r\n\tc\x08\x07", "ab\r\n\tc\x08\x07"],
  ["other controls, DEL and C1 dropped, the 8-bit CSI and OSC too", "a\x00\x05\x7f\x9b6n\x85\x9d0;t\x9cb", "ab"],
  ["REP of two thousand million: a screenful and the same cursor", `A${E}[2000000000b`, `A${E}[2000b`],
  ["REP past 2^31 - 1, as xterm.js reads it", `A${E}[99999999999b`, `A${E}[2047b`],
  ["REP within a screen", `A${E}[1999b`, `A${E}[1999b`],
  ["insert, delete, erase characters to 80", `${E}[5000@${E}[5000P${E}[5000X${E}[P`, `${E}[80@${E}[80P${E}[80X${E}[1P`],
  ["lines and scrolls to 25", `${E}[999L${E}[999M${E}[999S${E}[999T`, `${E}[25L${E}[25M${E}[25S${E}[25T`],
  ["tabs to 80", `${E}[9999I${E}[9999Z`, `${E}[80I${E}[80Z`],
  ["columns to 80", `${E}[9999 @${E}[9999 A${E}[9999'}${E}[9999'~`, `${E}[80 @${E}[80 A${E}[80'}${E}[80'~`],
  ["cursor moves kept, big ones cut", `${E}[H${E}[5;10H${E}[99999A${E}[3G`, `${E}[H${E}[5;10H${E}[9999A${E}[3G`],
  ["colours", `${E}[1;38;5;196m${E}[38:2::1:2:3m${E}[m`, `${E}[1;38;5;196m${E}[38:2::1:2:3m${E}[m`],
  ["requests for replies dropped", `${E}[6n${E}[5n${E}[c${E}[>c${E}[=c${E}[?6n${E}[?1$p${E}[1$p${E}[18t${E}[x${E}Z`, ""],
  ["report modes dropped, the others kept", `${E}[?1000;25;1006;1004;2004;2026;7h${E}[?9l`, `${E}[?25;7h`],
  ["OSC, DCS, APC, PM, SOS strings dropped whole",
   `a${E}]8;;https://x/${E}\\b${E}]8;;${E}\\${E}]0;title\x07${E}P$qm${E}\\${E}_x${E}\\${E}^y${E}\\${E}Xz${E}\\c`, "abc"],
  ["an Esc inside a string begins a sequence", `${E}]0;t${E}[2Jx`, `${E}[2Jx`],
  ["charsets, keypad, save, restore, index, resets", `${E}(0q${E}(B${E}=${E}>${E}7${E}8${E}D${E}M${E}c${E}#8`,
   `${E}(0q${E}(B${E}=${E}>${E}7${E}8${E}D${E}M${E}c${E}#8`],
  ["8-bit controls, DECID and single shifts dropped", `${E} G${E}Z${E}N${E}Oa`, "a"],
  ["a sequence too long dropped whole", `${E}[${"1;".repeat(100)}mx`, "x"],
  ["CAN ends a sequence", `${E}[12\x18x`, "x"],
  ["a control inside a sequence acts", `${E}[1\n2Ax`, `\n${E}[12Ax`],
  ["modes: insert and newline kept, others dropped", `${E}[4;20;12h${E}[2l`, `${E}[4;20h`],
];

async function main() {
  const {Filter} = await pageModule("screen.js", ["protocol.js"]);
  let failed = 0;
  const check = (name, fn) => {
    try {
      fn();
      console.log(`ok   ${name}`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${name}: ${e.message}`);
    }
  };
  for (const [what, written, drawn] of cases)
    check(what, () => assert.equal(JSON.stringify(new Filter(80, 25).feed(written).text), JSON.stringify(drawn)));

  // What may reach the terminal: text, the usual controls, and sequences
  // of the list with counts within the screen's.
  const allowed = new RegExp(
      "^(?:[^\\x00-\\x1f\\x7f-\\x9f]|[\\x07-\\x0f]|\\x1b[78DEHM=>c]|\\x1b[()*+\\-./][0-~]|\\x1b#8|" +
      "\\x1b\\[[0-9;:]*m|\\x1b\\[(?:[0-9]{0,4})[@PXIZLMST]|\\x1b\\[[0-9]{0,4}(?: @| A|'}|'~)|\\x1b\\[[0-9]{0,4}b|" +
      "\\x1b\\[[0-9;]*[ABCDEFG`adeHfr]|\\x1b\\[\\??[0-9]?[JK]|\\x1b\\[[0-9]?g|\\x1b\\[\\??[0-9;]+[hl]|" +
      "\\x1b\\[[0-9]?(?:[su]| q|!p))*$", "s");
  check("random output cut at random points", () => {
    let seed = 7;
    const random = (n) => ((seed = (seed * 1103515245 + 12345) >>> 0) % n);
    const pieces = ["\x1b", "[", "]", "P", "?", ";", "0", "9", "2000000000", "b", "h", "l", "m", "A", "\x07", "\x18",
                    "\\", " ", "'", "$", "n", "c", "8", "#", "(", "x", "\n", "\x9b", "あ", ":", ">", "L", "@", "_"];
    for (let run = 0; run < 300; ++run) {
      let s = "";
      for (let i = 0; i < 400; ++i) s += pieces[random(pieces.length)];
      const whole = new Filter(80, 25).feed(s);
      const f = new Filter(80, 25);
      let text = "", cost = 0;
      for (let at = 0; at < s.length;) {
        const n = 1 + random(20);
        const r = f.feed(s.slice(at, at + n));
        text += r.text;
        cost += r.cost;
        at += n;
        assert.ok(f.seq.length <= 65, "the filter's state grew");
      }
      assert.equal(JSON.stringify(text), JSON.stringify(whole.text), `run ${run}: cut, not as whole`);
      assert.equal(cost, whole.cost);
      assert.ok(allowed.test(whole.text), `run ${run}: ${JSON.stringify(whole.text)}`);
    }
  });
  process.exit(failed ? 1 : 0);
}
main();
