// The page's step debugger in headless Chromium: the trace lines of a run
// stepped one instruction at a time (keys typed into the terminal when a
// read waits) against the file the native binary's TAMREL_TRACE writes for
// the same program and keys; breakpoints, Run to the end, Pause of an
// endless run, the listing redone after a jump into an instruction, the
// keys outside the terminal, and the saved history.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const {open, runCases, where, example, download, nativeRun, firstStop, sleep} = require("./lib.js");

const {artifacts} = where;

// The trace file the native binary writes (with nativeRun).
const traced = {env: {TAMREL_TRACE: "t.trace"}, file: "t.trace"};

// The registers as a trace line shows them.
const regsText = (r) =>
  ["ax", "bx", "cx", "dx", "sp", "bp", "si", "di"]
    .map((n) => `${n.toUpperCase()}=${r[n].toString(16).padStart(4, "0")}`)
    .join(" ");

async function debugRun(page, com, name, input = null) {
  await page.evaluate((bytes, name, input) => {
    window.tamrel.load(new Uint8Array(bytes), name);
    window.debugged = window.tamrel.run({debug: true, input});
  }, Array.from(com), name, input);
  await firstStop(page);
}

// One step; keys are typed into the terminal, one each time a read waits.
async function step(page, keys) {
  const done = page.evaluate(() => window.tamrel.step());
  for (;;) {
    const r = await Promise.race([done.then((line) => ({line})), sleep(20).then(() => null)]);
    if (r) return r.line;
    if (keys.length && (await page.evaluate(() => window.tamrel.state())) === "key") {
      await page.click("#term");
      await page.keyboard.press(keys.shift());
    }
  }
}

const cases = [];
const test = (name, fn) => cases.push({name, fn});

// Each program stepped to its end: step() gives each instruction's line,
// and the history is the native trace file, line for line.
const stepped = [
  {name: "hello.com"},
  {name: "trace.com"},
  {name: "illegal.com"},
  {name: "keyecho.com", keys: ["h", "i", "Enter", "ArrowUp"], input: "hi\r\x00\x48"},
];
for (const s of stepped) {
  test(`stepping ${s.name}`, async (ctx) => {
    const page = await open(ctx.b, ctx.base, "", ctx.foreign);
    const com = example(s.name);
    await debugRun(page, com, s.name);
    const keys = (s.keys || []).slice();
    const lines = [];
    for (let i = 0; i < 1000; ++i) {
      if (s.name === "hello.com" && i === 3) {
        fs.mkdirSync(artifacts, {recursive: true});
        await page.screenshot({path: path.join(artifacts, "debugger.png"), fullPage: true});
      }
      const line = await step(page, keys);
      if (line === null) break;
      lines.push(line);
      const r = await page.evaluate(() => window.tamrel.regs());
      assert.ok(line.includes(regsText(r)), `${line}\nregs ${regsText(r)}`);
    }
    assert.equal(keys.length, 0, "keys left untyped");
    await page.waitForFunction(() => window.tamrel.state() === "ended");
    const history = await page.evaluate(() => window.tamrel.history());
    assert.deepEqual(lines, history);
    assert.match(history[history.length - 1], /  ; end: /);
    const want = nativeRun(com, s.input, traced);
    if (want !== null) assert.equal(history.map((l) => l + "\n").join(""), want.toString("latin1"));
    else ctx.skipped.push(`${s.name}: no native binary (TAMREL_NATIVE) to compare with`);
    const end = history[history.length - 1].replace(/^.*  ; end: /, "end: ");
    assert.equal(await page.$eval("#dbg-status", (e) => e.textContent), end);
    await page.close();
  });
}

test("breakpoints, then Run to the end", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const com = example("trace.com");
  await debugRun(page, com, "trace.com");
  // By a click on its listing line, and by its offset.
  await page.click("#dbg-list .row:nth-child(4)");  // 000b mov ah,0x2
  await page.type("#dbg-offset", "d");
  await page.click("#dbg-break");
  assert.deepEqual(await page.evaluate(() => [...window.tamrel.breakpoints].sort()), [0x0b, 0x0d]);
  let s = await page.evaluate(() => window.tamrel.cont());
  assert.equal(s.why, "break");
  assert.equal(s.at, 0x0b);
  assert.match(await page.$eval("#dbg-list .row.here", (e) => e.textContent), /^● 000b 010b  b4 02 /);
  s = await page.evaluate(() => window.tamrel.cont());
  assert.deepEqual([s.why, s.at], ["break", 0x0d]);
  const history = await page.evaluate(() => window.tamrel.history());
  assert.equal(history.length, 4);
  assert.ok(history[3].includes(regsText(await page.evaluate(() => window.tamrel.regs()))));
  // Cleared by a click again; Run goes to the end.
  await page.click("#dbg-list .row.here");
  assert.deepEqual(await page.evaluate(() => [...window.tamrel.breakpoints]), [0x0b]);
  s = await page.evaluate(() => window.tamrel.cont());
  assert.equal(s.why, "end");
  const r = await page.evaluate(() => window.debugged);
  assert.equal(r.how, "Program terminated normally");
  assert.match(await page.$eval("#status", (e) => e.textContent), /^Program terminated normally — /);
  const want = nativeRun(com, "", traced);
  const all = await page.evaluate(() => window.tamrel.history());
  if (want !== null) assert.equal(all.map((l) => l + "\n").join(""), want.toString("latin1"));
  await page.close();
});

// Step over INT runs on to just after the next INT 21h call, through a
// key read that waits for a key typed into the terminal.
test("Step over INT", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await debugRun(page, example("keyecho.com"), "keyecho.com");
  const over = async () => {
    await page.click("#dbg-dos");
    await page.waitForFunction(() => !document.getElementById("dbg-step").disabled ||
                                      window.tamrel.state() === "key");
  };
  await over();  // mov ah,0x8 and the read, which waits
  assert.equal(await page.evaluate(() => window.tamrel.state()), "key");
  await page.click("#term");
  await page.keyboard.press("x");
  await page.waitForFunction(() => !document.getElementById("dbg-step").disabled);
  let h = await page.evaluate(() => window.tamrel.history());
  assert.equal(h.length, 2);
  assert.match(h[1], /^0002 0102  cd 21 .*; 08h read key without echo: key 78h 'x'$/);
  assert.match(await page.$eval("#dbg-status", (e) => e.textContent), /^after an INT 21h call: next 0004 /);
  await over();  // mov dl,al, mov ah,al and the INT 21h of function 78h
  h = await page.evaluate(() => window.tamrel.history());
  assert.equal(h.length, 5);
  assert.match(h[4], /; 78h: no such function, nothing done$/);
  await page.close();
});

// F10 steps, F9 sets a breakpoint on the marked line, F5 runs, while the
// focus is outside the terminal; inside it they are the program's keys.
test("F10, F9 and F5", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const com = Buffer.from([0xb4, 0x08, 0xcd, 0x21, 0xb4, 0x02, 0x88, 0xc2, 0xcd, 0x21, 0xcd, 0x20]);
  await debugRun(page, com, "f.com");
  await page.keyboard.press("F10");
  await page.waitForFunction(() => window.tamrel.history().length === 1);
  await page.keyboard.press("F9");  // on int 0x21
  assert.deepEqual(await page.evaluate(() => [...window.tamrel.breakpoints]), [2]);
  await page.keyboard.press("F10");  // the read waits: F10 in the terminal is the key
  await page.waitForFunction(() => window.tamrel.state() === "key");
  await page.click("#term");
  await page.keyboard.press("F10");
  await page.waitForFunction(() => window.tamrel.history().length === 2);
  assert.match((await page.evaluate(() => window.tamrel.history()))[1], /; 08h read key without echo: key 00h$/);
  await page.click("#dbg-offset");
  await page.keyboard.press("F5");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const h = await page.evaluate(() => window.tamrel.history());
  assert.match(h[h.length - 1], /; end: INT 20h, program terminated normally$/);
  assert.match(h[h.length - 2], /; 02h write character: 1 byte "\\x00"$/);
  await page.close();
});

// Pause at random moments of a wave.com run that Run goes on with: each
// within 100 ms, before an instruction of the loop, with the registers
// shown those of the trace line of the instruction before.
test("Pause of wave.com within 100 ms", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await debugRun(page, example("wave.com"), "wave.com");
  await page.evaluate(() => {
    document.getElementById("dbg-pause").addEventListener("pointerdown", (e) => (window.clicked = e.timeStamp));
  });
  let slowest = 0;
  for (let round = 0; round < 12; ++round) {
    await page.evaluate(() => {
      window.contd = window.tamrel.cont();
    });
    await sleep(round === 0 ? 1500 : 20 + Math.random() * 300);
    await page.click("#dbg-pause");
    const s = await page.evaluate(() => window.contd);
    const took = await page.evaluate(() => window.tamrel.stoppedAt() - window.clicked);
    assert.ok(took < 100, `round ${round}: Pause took ${took} ms`);
    slowest = Math.max(slowest, took);
    assert.equal(s.why, "pause");
    assert.ok(s.at === 5 || s.at === 7, `paused at ${s.at}`);  // int 0x21 or jmp short 0x105
    const r = await page.evaluate(() => window.tamrel.regs());
    const history = await page.evaluate(() => window.tamrel.history());
    if (round === 0) assert.ok(history.length >= 10000, `${history.length} lines kept`);
    const last = history[history.length - 1];
    assert.ok(last.includes(regsText(r)), `${last}\n${regsText(r)}`);
    assert.equal(last.slice(0, 4), s.at === 5 ? "0007" : "0005");
    const shown = await page.$$eval("#dbg-regs tr", (rows) =>
      rows.map((t) => [...t.querySelectorAll("td.byte")].map((d) => d.textContent).join("")));
    const want = ["ax", "bx", "cx", "dx", "sp", "bp", "si", "di"].map((n) => r[n].toString(16).padStart(4, "0"));
    assert.deepEqual(shown, want);
    assert.match(await page.$eval("#dbg-list .row.here", (e) => e.textContent), new RegExp(`^  000${s.at} `));
  }
  console.log(`     (the slowest Pause took ${slowest.toFixed(1)} ms)`);
  // A breakpoint set while it runs stops it.
  const b = await page.evaluate(async () => {
    const c = window.tamrel.cont();
    await new Promise((r) => setTimeout(r, 200));
    window.tamrel.breakpoints.add(7);
    return c;
  });
  assert.deepEqual([b.why, b.at], ["break", 7]);
  await page.evaluate(() => window.tamrel.breakpoints.clear());
  // Stepping goes on from there, and Stop ends the run.
  const at = await page.evaluate(() => window.tamrel.listing().marked);
  const line = await page.evaluate(() => window.tamrel.step());
  assert.equal(line.slice(0, 4), at === 2 ? "0005" : "0007");
  await page.click("#dbg-stop");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  assert.equal(await page.$eval("#dbg-status", (e) => e.textContent), "stopped");
  await page.close();
});

// A million instructions run, then back and forth: each line, the
// registers and the bytes written are those the run had there going
// forward (put back from a checkpoint and run again).
test("Step back after a million instructions", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await debugRun(page, example("wave.com"), "wave.com");
  await page.evaluate(() => window.tamrel.runTo(1000000));
  assert.equal(await page.evaluate(() => window.tamrel.executed()), 1000000);
  assert.match(await page.$eval("#dbg-dropped", (e) => e.textContent), /; 990,000 before them are not kept/);
  const state = () => page.evaluate(async () => ({history: await window.tamrel.history(), regs: window.tamrel.regs(),
                                                  count: window.tamrel.count(), at: window.tamrel.listing().marked}));
  const there = await state();
  assert.equal(there.history.length, 10000);
  const back = [];
  for (let i = 0; i < 5; ++i) back.push(await page.evaluate(() => window.tamrel.back()));
  assert.deepEqual(back, there.history.slice(-6, -1).reverse());
  const h = await page.evaluate(() => window.tamrel.history());
  assert.deepEqual(h.slice(5), there.history.slice(0, -5));
  assert.ok((await page.evaluate(() => window.tamrel.count())) < there.count, "bytes written taken back");
  const fwd = [];
  for (let i = 0; i < 5; ++i) fwd.push(await page.evaluate(() => window.tamrel.step()));
  assert.deepEqual(fwd, there.history.slice(-5));
  assert.deepEqual(await state(), there);
  await page.click("#dbg-stop");
  await page.close();
});

// A jump into the middle of a listed instruction: the listing is redone
// from there and marks the real position.
test("the listing redone after a jump into an instruction", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const com = Buffer.from([0xeb, 0x01, 0xb8, 0xb4, 0x02, 0xb2, 0x41, 0xcd, 0x21, 0xcd, 0x20]);
  await debugRun(page, com, "middle.com");
  const before = await page.evaluate(() => window.tamrel.listing());
  assert.deepEqual(before.lines.map((l) => l.slice(0, 4)), ["0000", "0002", "0005", "0007", "0009"]);
  assert.equal(before.marked, 0);
  const line = await page.evaluate(() => window.tamrel.step());
  assert.match(line, /^0000 0100  eb 01         jmp short 0x103 /);
  const after = await page.evaluate(() => window.tamrel.listing());
  assert.deepEqual(after.lines, [
    "0000 0100  eb 01         jmp short 0x103",
    "0002 0102  b8            db 0xb8",
    "0003 0103  b4 02         mov ah,0x2",
    "0005 0105  b2 41         mov dl,0x41",
    "0007 0107  cd 21         int 0x21",
    "0009 0109  cd 20         int 0x20",
  ]);
  assert.equal(after.marked, 2);
  assert.equal(await page.$eval("#dbg-list .row.here", (e) => e.textContent), "  0003 0103  b4 02         mov ah,0x2");
  const next = await page.evaluate(() => window.tamrel.step());
  assert.match(next, /^0003 0103  b4 02         mov ah,0x2 /);
  await page.close();
});

// A jump out of the buffer: the position as the trace writes it, and the
// report's end, with no line marked.
test("a jump out of the buffer", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const com = Buffer.from([0xeb, 0x80]);
  await debugRun(page, com, "out.com");
  await page.evaluate(() => window.tamrel.step());
  assert.equal(await page.$eval("#dbg-status", (e) => e.textContent), "stepped: next -007e");
  assert.equal((await page.evaluate(() => window.tamrel.listing())).marked, -1);
  const line = await page.evaluate(() => window.tamrel.step());
  assert.match(line, /^-007e 0082  00 .*; end: unsupported opcode$/);
  const r = await page.evaluate(() => window.debugged);
  assert.match(r.how, / OF: -0x007e OP: 0x00$/);
  const want = nativeRun(com, "", traced);
  if (want !== null) assert.equal((await page.evaluate(() => window.tamrel.history())).join("\n") + "\n", want.toString("latin1"));
  await page.close();
});

// A file that cannot be loaded ends the debug run as it ends a plain one.
test("a file of 64 KiB + 1", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const r = await page.evaluate(async (n) => {
    window.tamrel.load(new Uint8Array(n).fill(0x90), "big.com");
    return window.tamrel.run({debug: true});
  }, 65537);
  assert.equal(r.how, "COM file size over(64kB).");
  assert.equal(await page.$eval("#dbg-status", (e) => e.textContent), r.how);
  assert.deepEqual(await page.evaluate(() => window.tamrel.history()), []);
  assert.equal(await page.evaluate(() => window.tamrel.step()), null);
  await page.close();
});

// Save gives the history as a trace file; a plain run hides the panel.
test("the history saved", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const com = example("hello.com");
  await debugRun(page, com, "hello.com");
  await page.evaluate(() => window.tamrel.cont());
  const saved = (await download(page, "#dbg-save", "hello.trace")).toString("latin1");
  const history = await page.evaluate(() => window.tamrel.history());
  assert.equal(saved, history.map((l) => l + "\n").join(""));
  const want = nativeRun(com, "", traced);
  if (want !== null) assert.equal(saved, want.toString("latin1"));
  await page.evaluate(() => window.tamrel.run({}));
  assert.equal(await page.$eval("#debugger", (e) => e.hidden), true);
  await page.close();
});

runCases(where.page, cases, "the debugger's tests");
