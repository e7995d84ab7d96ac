// The step debugger's view in headless Chromium: the listing that reads
// like the source (and data as strings without one), the registers that
// changed with their previous values, the timeline against stepping, the
// debugger's keys with the focus in the terminal, editing while paused,
// and the tab's heap after many stopped runs.
"use strict";
const assert = require("assert");
const {open, runCases, example, firstStop, sleep, typeInto} = require("./lib.js");

const cases = [];
const test = (name, fn) => cases.push({name, fn});

async function debugCom(page, com, name, input = null) {
  await page.evaluate((bytes, name, input) => {
    window.tamrel.load(new Uint8Array(bytes), name);
    window.debugged = window.tamrel.run({debug: true, input});
  }, Array.from(com), name, input);
  await firstStop(page);
}

async function debugSource(page, text) {
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  await page.evaluate((t) => window.tamrel.source(t), text);
  await page.click("#debug");
  await firstStop(page);
}

const listing = (page) => page.evaluate(() => window.tamrel.listing());
const stopped = (page) => page.waitForFunction(() => /^(stepped|back|before)/.test(document.getElementById("dbg-status").textContent));

// Listings: each row's text after the columns (offset, address, bytes).
const listed = [
  {name: "hello.com, no source", com: example("hello.com"),
   want: ["mov ah,0x9", "mov dx,0x109", "int 0x21", "int 0x20", 'db "Hello$"']},
  {name: "data with line ends and high bytes, no source",
   com: Buffer.from([0xcd, 0x20, 0x48, 0x69, 0x0d, 0x0a, 0x24, 0xff, 0x22, 0x41]),
   want: ["int 0x20", 'db "Hi", 13, 10, "$", 0xff, 0x22, "A"']},
  {name: "a lone byte the scan cannot run stays as it is", com: Buffer.from([0xcd, 0x20, 0x0f]),
   want: ["int 0x20", "db 0xf"]},
];
for (const l of listed) {
  test(`listing: ${l.name}`, async (ctx) => {
    const page = await open(ctx.b, ctx.base, "", ctx.foreign);
    await debugCom(page, l.com, "p.com");
    const rows = (await listing(page)).lines;
    assert.deepEqual(rows.map((r) => r.slice(25)), l.want, rows.join("\n"));
    await page.close();
  });
}

const helloSource = `org 100h
start:  mov ah, 09h     ; write
        mov dx, msg
        int 21h
        int 20h
msg:    db "Hello,  world", 13, 10, "$"  ; two spaces kept
`;

test("listing: the source's own lines, labels and data", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await debugSource(page, helloSource);
  const {lines, marked} = await listing(page);
  assert.deepEqual(lines, [
    "0000 0100  b4 09         start: mov ah, 09h",
    "0002 0102  ba 09 01      mov dx, msg",
    "0005 0105  cd 21         int 21h",
    "0007 0107  cd 20         int 20h",
    '0009 0109  48 65 6c 6c … msg: db "Hello,  world", 13, 10, "$"',
  ]);
  assert.equal(marked, 0);
  // A comment edited while paused: the rows follow the text, the line mark stays, nothing is said.
  await page.evaluate(() => window.tamrel.step());
  await stopped(page);
  assert.equal(await page.evaluate(() => window.tamrel.line()), 3);
  await page.click(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("End");
  await page.keyboard.type(" of a string");
  await page.waitForFunction(() => window.tamrel.source().includes("; write of a string"));
  await sleep(300);
  assert.equal(await page.evaluate(() => window.tamrel.line()), 3);
  assert.equal(await page.$$eval(".cm-here", (e) => e.length), 1);
  assert.equal((await listing(page)).lines[1], "0002 0102  ba 09 01      mov dx, msg");
  assert.doesNotMatch(await page.$eval("#status", (e) => e.textContent), /edited/);
  // Code edited: the status says so, and the run goes on with its bytes.
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("End");
  await page.keyboard.type("+1");
  await page.waitForFunction(() => /^edited: Debug again to run this/.test(document.getElementById("status").textContent));
  assert.match(await page.evaluate(() => window.tamrel.step()), /^0002 0102  ba 09 01      mov dx,0x109 /);
  await page.close();
});

// The registers a stop changed are marked, with the value before it.
test("changed registers marked, the previous value in their names", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await debugCom(page, Buffer.from([0xb8, 0x34, 0x12, 0xbb, 0x78, 0x56, 0xcd, 0x20]), "r.com");
  const rows = () => page.$$eval("#dbg-regs tr", (rs) => rs.map((r) => [r.className, r.getAttribute("aria-label")]));
  assert.deepEqual((await rows()).filter(([c]) => c === "changed"), []);
  await page.evaluate(() => window.tamrel.step());
  assert.deepEqual((await rows()).filter(([c]) => c === "changed"), [["changed", "AX 1234, was 0000"]]);
  await page.evaluate(() => window.tamrel.step());
  assert.deepEqual((await rows()).filter(([c]) => c === "changed"), [["changed", "BX 5678, was 0000"]]);
  assert.equal((await rows())[0][1], "AX 1234");
  await page.evaluate(() => window.tamrel.back());
  assert.deepEqual((await rows()).filter(([c]) => c === "changed"), [["changed", "BX 0000, was 5678"]]);
  await page.close();
});

// keyloop: reads a key, writes it, shuffles registers, again; the
// timeline to instruction n gives what n steps from the start give.
const keyloop = Buffer.from([0xb4, 0x08, 0xcd, 0x21, 0x88, 0xc2, 0xb4, 0x02, 0xcd, 0x21, 0x88, 0xc3, 0x89, 0xd9,
                             0x87, 0xca, 0xeb, 0xee]);
// (The screen once all the bytes given to it are drawn.)
const state = async (page) => {
  await page.waitForFunction(() => window.tamrel.drawn());
  return page.evaluate(() => ({regs: window.tamrel.regs(), screen: window.tamrel.screen().join("\n"),
                               count: window.tamrel.count(), line: window.tamrel.listing().marked,
                               executed: window.tamrel.executed()}));
};

test("the timeline to a step equals stepping there", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await debugCom(page, keyloop, "keyloop.com", "abcdefghij");
  const steps = [];
  for (let i = 0; i < 60; ++i) {
    await page.evaluate(() => window.tamrel.step());
    steps.push(await state(page));
  }
  // Key reads: the second instruction of each lap of nine.
  assert.deepEqual(await page.evaluate(() => window.tamrel.keyReads()), [1, 10, 19, 28, 37, 46, 55]);
  assert.equal(await page.$$eval("#dbg-marks span", (s) => s.length), 7);
  // Back and forth in a random order, by the API and by the slider's keys.
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  for (let k = 0; k < 12; ++k) {
    const n = 1 + (next() % 60);
    await page.evaluate((n) => window.tamrel.goTo(n), n);
    const got = await state(page);
    assert.deepEqual(got, steps[n - 1], `to ${n}: ${JSON.stringify(got)}`);
  }
  await page.evaluate(() => window.tamrel.goTo(30));
  await page.focus("#dbg-timeline");
  const at = (await state(page)).executed;
  await page.keyboard.press("ArrowLeft");
  await page.waitForFunction((n) => window.tamrel.executed() === n - 1, {}, at);
  await stopped(page);
  assert.deepEqual(await state(page), steps[at - 2]);
  await page.keyboard.press("End");
  await page.waitForFunction(() => window.tamrel.executed() === 60);
  await stopped(page);
  assert.deepEqual(await state(page), steps[59]);
  assert.equal(await page.$eval("#dbg-timeline", (e) => e.labels.length > 0 && e.getAttribute("aria-label")),
               "timeline: the instruction to go to");
  await page.close();
});

// keys3: reads three keys typed into the terminal, writing each back, and
// ends. After its end the timeline runs it again with those keys, to any
// instruction: the state there is the one stepping there gave, and the
// keys stay the run's (on to the end again, then back again by the slider).
const keys3 = Buffer.from("b408cd2188c2b402cd21".repeat(3) + "cd20", "hex");

test("the timeline after the run's end equals stepping there", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await debugCom(page, keys3, "keys3.com");
  await typeInto(page);
  await page.keyboard.type("xyz");
  const steps = [await state(page)];  // steps[n]: n instructions run
  const status = () => page.$eval("#dbg-status", (e) => e.textContent);
  for (let i = 0; i < 30; ++i) {
    await page.evaluate(() => window.tamrel.step());
    if (!/^stepped/.test(await status())) break;
    steps.push(await state(page));
  }
  assert.match(await status(), /^end: INT 20h/);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const end = await state(page);
  assert.equal(steps.length, 16);  // the INT 20h ends it: the end is at 15
  const ended = async () => {
    assert.equal((await page.evaluate(() => window.tamrel.cont())).why, "end");
    await page.waitForFunction(() => window.tamrel.state() === "ended");
    assert.deepEqual(await state(page), end);
    assert.equal(await page.$eval("#dbg-timeline", (e) => e.disabled), false);
  };
  assert.equal(await page.$eval("#dbg-timeline", (e) => e.disabled), false);
  // The start, a key read, just after one, the last step, in any order;
  // each from the end, its key reads still marked.
  for (const n of [9, 0, 14, 1, 7, 2]) {
    await page.evaluate((n) => window.tamrel.goTo(n), n);
    assert.deepEqual(await state(page), steps[n], `to ${n}`);
    assert.equal(await page.$eval("#dbg-timeline", (e) => [e.max, e.value].join()), `${end.executed},${n}`);
    assert.deepEqual(await page.evaluate(() => window.tamrel.keyReads()), [1, 6, 11]);
    await ended();
  }
  // By the slider's own keys, once the run has ended.
  await page.focus("#dbg-timeline");
  await page.keyboard.press("Home");
  await page.waitForFunction(() => window.tamrel.executed() === 0 && window.tamrel.state() !== "ended");
  await stopped(page);
  assert.deepEqual(await state(page), steps[0]);
  await page.keyboard.press("End");
  await page.waitForFunction((n) => window.tamrel.executed() === n, {}, steps.length - 1);
  await stopped(page);
  assert.deepEqual(await state(page), steps[steps.length - 1]);
  await ended();
  await page.close();
});

// With the focus in the terminal, the debugger's keys are its own while it
// stands still: F10 steps and the program gets no key; F11 runs to after
// the next INT 21h call; Shift+F5 stops.
test("the debugger's keys with the focus in the terminal", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await debugCom(page, keyloop, "keyloop.com", "xyz");
  await page.click("#term");
  for (let i = 1; i <= 3; ++i) {
    await page.keyboard.press("F10");
    await page.waitForFunction((i) => window.tamrel.executed() === i, {}, i);
  }
  assert.match((await page.evaluate(() => window.tamrel.history()))[1], /08h read key without echo: key 78h 'x'$/);
  await page.keyboard.press("F11");  // to after the write
  await page.waitForFunction(() => window.tamrel.executed() === 5 && /^after an INT 21h/.test(document.getElementById("dbg-status").textContent));
  await page.keyboard.down("Shift");
  await page.keyboard.press("F10");
  await page.keyboard.up("Shift");
  await page.waitForFunction(() => window.tamrel.executed() === 4);
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains("xterm-helper-textarea")), true);
  assert.equal(await page.evaluate(() => window.tamrel.count()), 0);
  await page.keyboard.down("Shift");
  await page.keyboard.press("F5");
  await page.keyboard.up("Shift");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  assert.equal((await page.evaluate(() => window.debugged)).how, "stopped");
  await page.close();
});

// The tab's heap after 50 debug runs of wave.com, each stopped after a
// Run, against before the first: what the runs leave behind is freed.
test("the heap after 50 stopped debug runs", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const wave = example("wave.com");
  const cdp = await page.createCDPSession();
  const heap = async () => {
    await cdp.send("HeapProfiler.collectGarbage");
    return (await cdp.send("Runtime.getHeapUsage")).usedSize;
  };
  await page.evaluate((bytes) => window.tamrel.load(new Uint8Array(bytes), "wave.com"), Array.from(wave));
  const before = await heap();
  for (let i = 0; i < 50; ++i) {
    await page.evaluate(async () => {
      window.tamrel.run({debug: true});
      const c = window.tamrel.cont();
      await new Promise((r) => setTimeout(r, 100));
      window.tamrel.pause();
      await c;
      window.tamrel.stop();
    });
  }
  await sleep(500);
  const after = await heap();
  const kept = await page.evaluate(() => window.tamrel.kept());
  assert.ok(after - before - kept < 50e6, `heap ${before} -> ${after}, ${kept} bytes kept`);
  await cdp.detach();
  await page.close();
});

runCases(require("./lib.js").where.page, cases, "the debugger view's tests");
