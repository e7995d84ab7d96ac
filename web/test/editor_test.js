// The page's editor in headless Chromium: a program typed with a fault,
// its lint mark, the fix and the run (its bytes against the native
// binary's); the debugger at the source line: Step and Step back over a
// key read, a breakpoint set in the gutter, Run back; a #src= link and
// Copy link; a .com opened as its disassembly; the examples as sources.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const {open, runCases, where, example, download, nativeRun, firstStop, scratch, hex, sleep} = require("./lib.js");

const {native, root} = where;

function sameAsNative(ctx, what, out, com, input) {
  const want = nativeRun(com, input);
  if (want === null) return ctx.skipped.push(`${what}: no native binary (TAMREL_NATIVE) to compare with`);
  assert.equal(hex(out), hex(want), what);
}

const assembled = (page, text) => page.evaluate((t) => Array.from(window.tamrel.assemble(t).bytes), text);

// The 1-based line of the first lint mark of a severity in the editor.
const markedLine = (page, severity) => page.evaluate((sev) => {
  const m = document.querySelector(`.cm-lintRange-${sev}`);
  if (!m) return 0;
  const lines = [...document.querySelectorAll(".cm-content .cm-line")];
  return lines.indexOf(m.closest(".cm-line")) + 1;
}, severity);

// Clicks the breakpoint gutter beside a line (1-based) of the editor.
async function clickGutter(page, line) {
  const {x, y} = await page.evaluate((n) => {
    const line = document.querySelectorAll(".cm-content .cm-line")[n - 1];
    line.scrollIntoView({block: "center"});
    const l = line.getBoundingClientRect();
    const g = document.querySelector(".cm-breaks").getBoundingClientRect();
    return {x: g.left + g.width / 2, y: l.top + l.height / 2};
  }, line);
  await page.mouse.click(x, y);
}

async function debugged(page) {
  await page.click("#debug");
  await firstStop(page);
}

const cases = [];
const test = (name, fn) => cases.push({name, fn});

test("a fault typed, marked at its line, fixed, run", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  assert.match(await page.evaluate(() => window.tamrel.source()), /^; Write a program here, then Run it/);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  await page.click(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  const text = "org 100h\nmov dl, 'A'\nmov ah, 2\npush ax\nint 21h\nint 20h\n";
  await page.keyboard.type(text);
  await page.waitForFunction(() => document.querySelector(".cm-lintRange-error"), {timeout: 2000});
  assert.equal(await markedLine(page, "error"), 4);
  assert.match(await page.$eval("#asminfo", (e) => e.textContent), /^1 error: line 4: .*push/);
  // Run says so and runs nothing.
  const before = await page.evaluate(() => window.tamrel.count());
  await page.click("#run");
  assert.match(await page.$eval("#status", (e) => e.textContent), /errors?.* nothing run$/);
  assert.equal(await page.evaluate(() => window.tamrel.count()), before);
  // The fix: line 4 becomes a NOP (Run put the cursor at its start).
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains("cm-content")), true);
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("End");
  for (let i = 0; i < 7; ++i) await page.keyboard.press("Backspace");
  await page.keyboard.type("nop");
  await page.waitForFunction(() => !document.querySelector(".cm-lintRange-error") &&
                                   /^9 bytes$/.test(document.getElementById("asminfo").textContent), {timeout: 2000});
  const source = await page.evaluate(() => window.tamrel.source());
  assert.equal(source, text.replace("push ax", "nop"));
  await page.click("#run");
  await page.waitForFunction(() => window.tamrel.state() === "ended" &&
                                   /Program terminated normally/.test(document.getElementById("status").textContent));
  const out = await page.evaluate(() => Array.from(window.tamrel.output()));
  assert.equal(Buffer.from(out).toString("latin1"), "A\nProgram terminated normally\n");
  sameAsNative(ctx, "the typed program", out, Buffer.from(await assembled(page, source)), "");
  await page.close();
});

// Reads a key, writes it, ends.
const keyProgram = "org 100h\nmov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\nint 20h\n";

test("Step and Step back over a key read", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.evaluate((t) => window.tamrel.source(t), keyProgram);
  await debugged(page);
  const line = () => page.evaluate(() => window.tamrel.line());
  const here = () => page.$eval(".cm-here", (e) => e.textContent);
  assert.equal(await line(), 2);
  assert.equal(await here(), "mov ah, 8");
  await page.click("#dbg-step");
  await page.waitForFunction(() => window.tamrel.line() === 3);
  // The read waits for a key typed into the terminal.
  const stepped = page.evaluate(() => window.tamrel.step());
  await page.waitForFunction(() => window.tamrel.state() === "key");
  await page.click("#term");
  await page.keyboard.press("x");
  assert.match(await stepped, /; 08h read key without echo: key 78h 'x'$/);
  assert.equal(await line(), 4);
  assert.equal((await page.evaluate(() => window.tamrel.regs())).ax, 0x0078);
  // Shift+F10 outside the terminal (in the listing, no row clicked: a
  // click on one would set a breakpoint): back before the read.
  await page.focus("#dbg-list");
  await page.keyboard.down("Shift");
  await page.keyboard.press("F10");
  await page.keyboard.up("Shift");
  await page.waitForFunction(() => window.tamrel.line() === 3);
  assert.equal((await page.evaluate(() => window.tamrel.regs())).ax, 0x0800);
  let h = await page.evaluate(() => window.tamrel.history());
  assert.equal(h.length, 1);
  assert.match(h[0], /^0000 0100  b4 08 +mov ah,0x8 /);
  // The key comes back: the read takes it again, with none typed.
  assert.match(await page.evaluate(() => window.tamrel.step()), /key 78h 'x'$/);
  for (let i = 0; i < 3; ++i) await page.evaluate(() => window.tamrel.step());
  await page.waitForFunction(() => window.tamrel.screen().join("\n").includes("x"));
  assert.equal(hex(await page.evaluate(() => Array.from(window.tamrel.output()))), hex("x"));
  // Back over the write: the output and the screen lose the x.
  const last = await page.evaluate(() => window.tamrel.back());
  assert.match(last, /^0006 0106  b4 02 +mov ah,0x2 /);
  assert.equal(await page.evaluate(() => window.tamrel.output().length), 0);
  await page.waitForFunction(() => !window.tamrel.screen().join("\n").includes("x"));
  h = await page.evaluate(() => window.tamrel.history());
  assert.equal(h.length, 4);
  assert.equal(h[3], last);
  // Back to the start, then on to the end.
  for (let i = 0; i < 4; ++i) await page.evaluate(() => window.tamrel.back());
  assert.equal(await page.evaluate(() => window.tamrel.back()), null);
  assert.equal(await line(), 2);
  const s = await page.evaluate(() => window.tamrel.cont());
  assert.equal(s.why, "end");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const ended = await page.evaluate(async () => ({out: Array.from(window.tamrel.output()),
                                                  h: await window.tamrel.history()}));
  assert.equal(hex(ended.out), hex("x\nProgram terminated normally\n"));
  assert.match(ended.h[5], /; end: INT 20h, program terminated normally$/);
  // Step back from the end: the run again, with its key, to before the
  // INT 20h; Run back from there goes to the start.
  await page.click("#dbg-back");
  await page.waitForFunction(() => window.tamrel.line() === 7);
  assert.deepEqual(await page.evaluate(() => window.tamrel.history()), ended.h.slice(0, 5));
  assert.equal(hex(await page.evaluate(() => Array.from(window.tamrel.output()))), hex("x"));
  await page.waitForFunction(() => window.tamrel.screen().join("\n").includes("x"));
  assert.equal(await page.evaluate(() => window.tamrel.state()), "running");
  const r = await page.evaluate(() => window.tamrel.runBack());
  assert.deepEqual([r.why, r.at], ["back", 0]);
  assert.equal(await page.evaluate(() => window.tamrel.output().length), 0);
  // And on to the end again, the key taken from the replay's keys.
  assert.equal((await page.evaluate(() => window.tamrel.cont())).why, "end");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  assert.equal(hex(await page.evaluate(() => Array.from(window.tamrel.output()))), hex(ended.out));
  await page.close();
});

// Once another program is loaded, a debug run that has ended is not run
// again by Step back or Run back.
test("no step back into a run after another program is loaded", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.evaluate(() => window.tamrel.source("org 100h\nmov ah, 2\nmov dl, 'A'\nint 21h\nint 20h\n"));
  await debugged(page);
  assert.equal((await page.evaluate(() => window.tamrel.cont())).why, "end");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  assert.equal(await page.$eval("#dbg-back", (e) => e.disabled), false);
  await page.select("#examples", "hello.com");
  await page.waitForFunction(() => /^hello\.com: /.test(document.getElementById("status").textContent));
  assert.equal(await page.$eval("#dbg-back", (e) => e.disabled), true);
  await page.focus("#run");
  for (const key of ["F10", "F5"]) {
    await page.keyboard.down("Shift");
    await page.keyboard.press(key);
    await page.keyboard.up("Shift");
  }
  assert.equal(await page.evaluate(() => window.tamrel.back()), null);
  await sleep(300);
  assert.equal(await page.evaluate(() => window.tamrel.state()), "ended");
  assert.match(await page.$eval("#status", (e) => e.textContent), /^hello\.com: /);
  await page.close();
});

// With an input text, a read stepped back over is read again from the
// same place; at the input's end it finds the end again.
// An input longer than the 64 KiB read at a time: after a Run back to the
// start from beyond its first 64 KiB, the checkpoints taken on the way
// forward again, before the first read, hold the input's start, so a step
// back from there reads the same keys again.
test("Step back over reads of an input longer than 64 KiB", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const text = "org 100h\nmov ah, 0bh\ntimes 30000 int 21h\nnext: mov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\njmp short next\n";
  let input = "";
  for (let i = 0; i < 100000; ++i) input += String.fromCharCode(65 + ((i * 7) % 26));
  await page.evaluate((t, i) => {
    window.tamrel.source(t);
    window.tamrel.run({debug: true, input: i});
  }, text, input);
  await firstStop(page);
  const reads = 30002;  // instructions before the first read; each key then takes 6
  await page.evaluate((n) => window.tamrel.runTo(n), reads + 6 * 70000);
  assert.equal((await page.evaluate(() => window.tamrel.runBack())).at, 0);
  await page.evaluate(() => window.tamrel.runTo(25000));
  await page.evaluate((n) => window.tamrel.runTo(n), reads + 6 * 500);
  const out = () => page.evaluate(() => String.fromCharCode(...window.tamrel.output()));
  assert.equal(await out(), input.slice(0, 500));
  await page.evaluate(() => window.tamrel.back());
  for (let i = 0; i < 13; ++i) await page.evaluate(() => window.tamrel.step());
  assert.equal(await out(), input.slice(0, 502));
  await page.close();
});

test("Step back over reads of an input text", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const text = "org 100h\nmov ah, 8\nint 21h\nmov ah, 8\nint 21h\nmov ah, 8\nint 21h\nint 20h\n";
  await page.evaluate((t) => {
    window.tamrel.source(t);
    window.tamrel.run({debug: true, input: "xy"});
  }, text);
  await firstStop(page);
  const step = () => page.evaluate(() => window.tamrel.step());
  const back = () => page.evaluate(() => window.tamrel.back());
  const reads = [/key 78h 'x'$/, /key 79h 'y'$/, /08h read key without echo: end of input, AX unchanged$/];
  const on = async (from) => {
    for (let i = from; i < 6; ++i) {
      const l = await step();
      if (i % 2) assert.match(l, reads[(i - 1) / 2]);
    }
  };
  await on(0);
  for (let i = 0; i < 3; ++i) await back();  // before the second read
  await on(3);
  for (let i = 0; i < 6; ++i) await back();  // the start
  assert.equal(await back(), null);
  await on(0);
  assert.equal((await page.evaluate(() => window.tamrel.cont())).why, "end");
  await page.close();
});

// An endless writer: "a", then "b" for ever, one INT 21h per pass.
const loopProgram = "org 100h\nmov ah, 2\nmov dl, 'a'\nagain: int 21h\nmov dl, 'b'\njmp short again\n";

test("a breakpoint set in the gutter, then Run back", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.evaluate((t) => window.tamrel.source(t), loopProgram);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  await clickGutter(page, 5);  // mov dl, 'b': image offset 6
  assert.deepEqual(await page.evaluate(() => [...window.tamrel.breakpoints]), [6]);
  assert.equal(await page.$$eval(".cm-breaks .cm-break", (e) => e.length), 1);
  await debugged(page);
  const out = () => page.evaluate(() => new TextDecoder().decode(window.tamrel.output()));
  let s = await page.evaluate(() => window.tamrel.cont());
  assert.deepEqual([s.why, s.at], ["break", 6]);
  assert.equal(await page.evaluate(() => window.tamrel.line()), 5);
  assert.equal(await out(), "a");
  s = await page.evaluate(() => window.tamrel.cont());
  assert.deepEqual([s.why, s.at, await out()], ["break", 6, "ab"]);
  await page.evaluate(() => window.tamrel.step());
  assert.equal(await page.evaluate(() => window.tamrel.line()), 6);
  // Run back: to the last stop at the breakpoint, the one before, the start.
  await page.click("#dbg-runback");
  await page.waitForFunction(() => window.tamrel.line() === 5);
  assert.equal(await out(), "ab");
  assert.equal((await page.evaluate(() => window.tamrel.history())).length, 6);
  s = await page.evaluate(() => window.tamrel.runBack());
  assert.deepEqual([s.why, s.at, await out()], ["back", 6, "a"]);
  s = await page.evaluate(() => window.tamrel.runBack());
  assert.deepEqual([s.why, s.at, await out()], ["back", 0, ""]);
  assert.equal(await page.evaluate(() => window.tamrel.line()), 2);
  assert.deepEqual(await page.evaluate(() => window.tamrel.history()), []);
  // Cleared by a click again.
  await clickGutter(page, 5);
  assert.deepEqual(await page.evaluate(() => [...window.tamrel.breakpoints]), []);
  assert.equal(await page.$$eval(".cm-breaks .cm-break", (e) => e.length), 0);
  await page.close();
});

// Run back to a breakpoint met further back than the 10,000 instructions
// kept: the run again from the start, watching for it.
test("Run back beyond the instructions kept", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.evaluate((t) => window.tamrel.source(t), loopProgram);
  await debugged(page);
  await page.evaluate(() => window.tamrel.runTo(30001));
  const out = await page.evaluate(() => window.tamrel.output().length);
  assert.equal(out, 1 + 9999);  // an "a", then a "b" a pass of 3 instructions
  await page.evaluate(() => window.tamrel.breakpoints.add(2));  // mov dl, 'a': run once, second
  const s = await page.evaluate(() => window.tamrel.runBack());
  assert.deepEqual([s.why, s.at], ["back", 2]);
  assert.equal(await page.evaluate(() => window.tamrel.executed()), 1);
  assert.equal(await page.evaluate(() => window.tamrel.output().length), 0);
  assert.equal((await page.evaluate(() => window.tamrel.history())).length, 1);
  assert.equal(await page.evaluate(() => window.tamrel.line()), 3);
  await page.close();
});

// A line typed above a breakpoint's line: the breakpoint follows its line
// to the instruction's new offset.
test("breakpoints follow their lines through an edit", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.evaluate((t) => window.tamrel.source(t), loopProgram);
  await clickGutter(page, 5);
  await page.evaluate(() => window.tamrel.breakpoints.add(0x1234));  // no line's first byte: it stays
  await page.click(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.type("nop\n");
  await page.waitForFunction(() => window.tamrel.breakpoints.has(7));
  assert.deepEqual(await page.evaluate(() => [...window.tamrel.breakpoints].sort((a, b) => a - b)), [7, 0x1234]);
  const marked = await page.evaluate(() => {
    const lines = [...document.querySelectorAll(".cm-content .cm-line")];
    const g = document.querySelector(".cm-breaks .cm-break").getBoundingClientRect();
    return lines.findIndex((l) => Math.abs(l.getBoundingClientRect().top - g.top) < 8) + 1;
  });
  assert.equal(marked, 6);
  await page.close();
});

test("a #src= link, and Copy link", async (ctx) => {
  const text = "; from a link\norg 100h\nmov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\nint 20h\n";
  const input = Buffer.from("k");
  const src = zlib.deflateRawSync(Buffer.from(text)).toString("base64url");
  const page = await open(ctx.b, ctx.base, `#src=${src}&in=${input.toString("base64url")}`, ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  assert.equal(await page.evaluate(() => window.tamrel.source()), text);
  const out = await page.evaluate(() => Array.from(window.tamrel.output()));
  assert.equal(Buffer.from(out).toString("latin1"), "k\nProgram terminated normally\n");
  sameAsNative(ctx, "the link's program", out, Buffer.from(await assembled(page, text)), input);
  await page.click("#copy");
  await page.waitForFunction(() => document.getElementById("link").value !== "");
  const hash = new URL(await page.$eval("#link", (e) => e.value)).hash;
  const p = new URLSearchParams(hash.slice(1));
  assert.equal(zlib.inflateRawSync(Buffer.from(p.get("src"), "base64url")).toString(), text);
  assert.equal(p.get("in"), input.toString("base64url"));
  // A source of more than 1 MiB, which no src= may hold: Copy link gives
  // the program it assembles to, and says so.
  const long = text + `; ${"x".repeat(1 << 20)}\n`;
  await page.evaluate((t) => window.tamrel.source(t), long);
  await page.evaluate(() => { document.getElementById("link").value = ""; });
  await page.click("#copy");
  await page.waitForFunction(() => document.getElementById("link").value !== "");
  const big = new URL(await page.$eval("#link", (e) => e.value)).hash;
  assert.equal(big, `#com=${Buffer.from(await assembled(page, text)).toString("base64url")}&in=${input.toString("base64url")}`);
  // The status comes once the clipboard has answered, after the link shows.
  await page.waitForFunction(() => /more than a link carries/.test(document.getElementById("status").textContent), {timeout: 5000});
  // A link whose source cannot be read says so and runs nothing; one that
  // inflates past 1 MiB too.
  const bomb = zlib.deflateRawSync(Buffer.alloc((1 << 20) + 1, 0x20)).toString("base64url");
  for (const bad of ["AAAA", bomb]) {
    await page.goto("about:blank");
    await page.goto(`${ctx.base}#src=${bad}`);
    await page.waitForFunction(() => /^the link's source cannot be read/.test(document.getElementById("status").textContent));
    assert.equal(await page.evaluate(() => window.tamrel.state()), "idle");
  }
  await page.close();
});

test("a .com opened as its disassembly", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const com = example("trace.com");
  await (await page.$("#file")).uploadFile(path.join(root, "examples", "trace.com"));
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("trace.com: "));
  const text = await page.evaluate(() => window.tamrel.source());
  assert.match(text, /^\s*org 100h$/m);
  assert.equal(hex(await assembled(page, text)), hex(com));
  // Copy link keeps the image.
  await page.click("#copy");
  assert.equal(new URL(await page.$eval("#link", (e) => e.value)).hash, `#com=${com.toString("base64url")}`);
  // The debugger marks the disassembly's lines.
  await debugged(page);
  const lines = text.split("\n");
  for (let i = 0; i < 3; ++i) {
    const l = await page.evaluate(() => window.tamrel.line());
    assert.equal(await page.$eval(".cm-here", (e) => e.textContent), lines[l - 1]);
    await page.evaluate(() => window.tamrel.step());
  }
  await page.evaluate(() => window.tamrel.cont());
  sameAsNative(ctx, "trace.com", await page.evaluate(() => Array.from(window.tamrel.output())), com, "");
  // load() of the API does the same.
  const again = await page.evaluate((b) => {
    window.tamrel.load(new Uint8Array(b), "again.com");
    return window.tamrel.source();
  }, Array.from(com));
  assert.equal(again, text);
  await page.close();
});

// A .asm from the file picker opens as a source; Save .asm gives its text
// and Save .com its bytes.
test("a .asm opened, saved as .asm and .com", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const dir = scratch("asm");
  const file = path.join(dir, "mine.asm");
  fs.writeFileSync(file, keyProgram);
  await (await page.$("#file")).uploadFile(file);
  await page.waitForFunction((t) => window.tamrel.source() === t, {}, keyProgram);
  assert.match(await page.$eval("#status", (e) => e.textContent), /^mine\.com: 12 bytes$/);
  assert.equal((await download(page, "#saveasm", "mine.asm")).toString(), keyProgram);
  assert.equal(hex(await download(page, "#savecom", "mine.com")), hex(await assembled(page, keyProgram)));
  // With an error, Save .com says so and saves nothing.
  await page.evaluate(() => window.tamrel.source("org 100h\npush ax\n"));
  await page.click("#savecom");
  assert.match(await page.$eval("#status", (e) => e.textContent), /^mine\.asm: 1 error: line 2: .* nothing saved$/);
  // A source in CP932 (no UTF-8): the status line says that its bytes
  // that are no UTF-8 are not the file's in the page.
  const sj = path.join(dir, "sj.asm");
  fs.writeFileSync(sj, Buffer.from("org 100h\nmov ah, 9\nmov dx, m\nint 21h\nint 20h\nm: db '\x83\x65\xb1', '$'\n", "latin1"));
  await (await page.$("#file")).uploadFile(sj);
  await page.waitForFunction(() => window.tamrel.source().includes("m: db"));
  assert.match(await page.$eval("#status", (e) => e.textContent), /^sj\.com: 17 bytes — sj\.asm is not UTF-8 text: .*EF BF BD/);
  fs.rmSync(dir, {recursive: true});
  await page.close();
});

test("the examples open as their sources", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => document.querySelectorAll("#examples option").length > 1);
  const names = await page.$$eval("#examples option", (o) => o.map((e) => e.value).filter((v) => v));
  assert.ok(names.includes("hello.com") && names.includes("keyecho.com"), names.join(" "));
  const labels = await page.$$eval("#examples option", (o) => o.map((e) => e.textContent));
  assert.ok(labels.includes("hello.asm"), labels.join(" "));
  for (const name of ["hello", "keyecho"]) {
    await page.select("#examples", `${name}.com`);
    const want = fs.readFileSync(path.join(root, "examples", `${name}.asm`), "utf8");
    await page.waitForFunction((w) => window.tamrel.source() === w, {}, want);
    assert.equal(hex(await assembled(page, want)), hex(example(`${name}.com`)));
    const input = await page.$eval("#input", (e) => e.value);
    assert.equal(input, fs.existsSync(path.join(root, "examples", `${name}.in`)) ? example(`${name}.in`).toString() : "");
  }
  await page.close();
});

// A phone: the editor and the terminal, each in sight by its tab, and usable.
// The highlighting of words by where they stand: a later processor's
// mnemonic and MASM's words are errors where tamrel-asm refuses them, and
// labels or plain names elsewhere (the dark theme's colours).
test("later mnemonics and MASM's words highlighted as errors, labels as labels", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended" && window.tamrel._editor().view);
  await page.select("#theme", "dark");
  const lines = [
    ["        pusha", {pusha: "error"}],
    ["here    movzx ax, bl", {here: "label", movzx: "error", ax: "register"}],
    ["there:  cpuid", {"there:": "label", cpuid: "error"}],
    ["        .model small", {".model": "error"}],
    ["main    proc", {main: "label", proc: "error"}],
    ["main    endp", {endp: "error"}],
    ["        end main", {end: "error", main: "plain"}],
    ["        jmp end", {jmp: "keyword", end: "plain"}],
    ["        mov dx, offset msg", {offset: "error", msg: "plain"}],
    ["        mov ax, word ptr [msg]", {word: "directive", ptr: "error"}],
    ["        db 10 dup (0)", {dup: "error"}],
    ["        mov ax, pusha", {pusha: "plain"}],
    ["        push ax", {push: "keyword"}],
    ["msg     db 'Hi$'", {msg: "label"}],
  ];
  await page.evaluate((t) => window.tamrel.source(t), lines.map((l) => l[0]).join("\n") + "\n");
  await sleep(100);
  const colours = {error: "rgb(255, 102, 102)", label: "rgb(198, 120, 221)", keyword: "rgb(127, 180, 255)",
                   register: "rgb(230, 192, 123)", directive: "rgb(86, 182, 194)", plain: "rgb(221, 221, 221)"};
  const seen = await page.evaluate((words) => [...document.querySelectorAll(".cm-content .cm-line")].slice(0, words.length)
    .map((line, i) => {
      const out = {};
      const walk = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
      for (let n; (n = walk.nextNode());) {
        for (const m of n.textContent.matchAll(/[^\s,\[\]()']+/g))
          if (m[0] in words[i]) out[m[0]] = getComputedStyle(n.parentElement).color;
      }
      return out;
    }), lines.map((l) => l[1]));
  const bad = [];
  lines.forEach(([text, want], i) => {
    for (const [w, kind] of Object.entries(want))
      if (seen[i][w] !== colours[kind]) bad.push(`${text}: ${w} ${seen[i][w]}, not ${kind}`);
  });
  assert.deepEqual(bad, []);
  await page.select("#theme", "");
  await page.close();
});

test("a phone's screen", async (ctx) => {
  const page = await ctx.b.newPage();
  await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
  await open(ctx.b, ctx.base, "", ctx.foreign, page);
  const box = (sel) => page.$eval(sel, (e) => {
    const r = e.getBoundingClientRect();
    return {top: r.top, bottom: r.bottom, left: r.left, right: r.right};
  });
  const shown = (sel) => page.$eval(sel, (e) => getComputedStyle(e).visibility === "visible");
  const ed = await box("#editor");
  assert.ok(ed.top >= 0 && ed.bottom <= 844 && ed.bottom - ed.top > 200, `editor in the screen: ${JSON.stringify(ed)}`);
  assert.ok(ed.left >= 0 && ed.right <= 390, `editor in the screen's width: ${JSON.stringify(ed)}`);
  assert.equal(await shown("#term"), false, "one pane at a time");
  await page.tap("#tab-terminal");
  assert.equal(await shown("#term"), true);
  assert.equal(await shown("#editor"), false);
  const term = await box("#term");
  assert.ok(term.top >= 0 && term.bottom <= 844, `terminal in the screen: ${JSON.stringify(term)}`);
  assert.ok(term.right <= 390 + 1, `terminal box in the screen's width: ${JSON.stringify(term)}`);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
  await page.tap("#tab-editor");
  await page.tap(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  await page.keyboard.type("; typed\n");
  await page.waitForFunction(() => window.tamrel.source().startsWith("; typed\n"));
  await page.close();
});

runCases(where.page, cases, "the editor's tests");
