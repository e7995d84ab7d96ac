// The page in headless Chromium: real key events typed into the terminal,
// and the bytes each run writes compared with the native binary's for the
// same program and keys (TAMREL_NATIVE; without it, the examples'
// checked-in outputs, which the native tests hold the binary to).
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const {open, runCases, where, example, download, nativeRun, loadRun, runUntilKey, echo, typeInto, screenHas, hex} =
  require("./lib.js");

// The native binary's output, or expected without one.
const nativeOr = (com, input, expected, max) => (where.native ? nativeRun(com, input, {max}) : expected);

const {root, page: pageDir, artifacts} = where;

const cases = [];
const test = (name, fn) => cases.push({name, fn});

test("banner", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await screenHas(page, "Tamrel(仮) ver");
  const version = /project\(tamrel VERSION (\S+)/.exec(fs.readFileSync(path.join(root, "CMakeLists.txt"), "latin1"))[1];
  const banner = Buffer.from(`\nTamrel(\x89\xBC) ver${version}\n Copyright (c) 2026 the tamrel authors\n`, "latin1");
  const out = await page.evaluate(() => Array.from(window.tamrel.output()));
  assert.equal(hex(out), hex(nativeOr(null, "", banner)));
  await page.close();
});

test("hello", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const r = await loadRun(page, example("hello.com"), "hello.com", null);
  assert.equal(hex(r.output), hex(nativeOr(example("hello.com"), "", example("hello.out"))));
  assert.equal(r.how, "Program terminated normally");
  await screenHas(page, "Program terminated normally");
  fs.mkdirSync(artifacts, {recursive: true});
  await page.screenshot({path: path.join(artifacts, "hello.png")});
  await page.close();
});


// Each key as a real key event, and the codes a read gets for it.
const keys = [
  {press: "a", codes: [0x61]}, {press: "Z", codes: [0x5a]}, {press: "Enter", codes: [0x0d]},
  {press: "Backspace", codes: [0x08]}, {press: "Escape", codes: [0x1b]}, {press: "Tab", codes: [0x09]},
  {ctrl: "a", codes: [0x01]}, {press: "ArrowUp", codes: [0x00, 0x48]}, {press: "F1", codes: [0x00, 0x3b]},
  {press: "Delete", codes: [0x00, 0x53]}, {press: "Home", codes: [0x00, 0x47]}, {press: "F12", codes: [0x00, 0x86]},
];

test("key echo", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await runUntilKey(page, echo, "echo.com");
  await typeInto(page);
  const codes = [];
  for (const k of keys) {
    if (k.ctrl) {
      await page.keyboard.down("Control");
      await page.keyboard.press(k.ctrl);
      await page.keyboard.up("Control");
    } else {
      await page.keyboard.press(k.press);
    }
    codes.push(...k.codes);
  }
  await page.waitForFunction((n) => window.tamrel.count() >= n, {timeout: 5000}, codes.length);
  const out = await page.evaluate(() => Array.from(window.tamrel.output()));
  const input = Buffer.from(codes);
  assert.equal(hex(out), hex(nativeOr(echo, input, input, codes.length)));
  assert.equal(await page.evaluate(() => window.tamrel.state()), "key");
  // Ctrl+C with no text selected ends the run, as at a terminal; its
  // output stays.
  await page.keyboard.down("Control");
  await page.keyboard.press("c");
  await page.keyboard.up("Control");
  await page.waitForFunction(() => window.tamrel.state() === "ended", {timeout: 5000});
  assert.equal(hex(await page.evaluate(() => Array.from(window.tamrel.output()))), hex(out));
  assert.match(await page.$eval("#status", (e) => e.textContent), /^stopped — /);
  await page.close();
});

test("keys typed ahead wait in order", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await runUntilKey(page, echo, "echo.com");
  await typeInto(page);
  await page.keyboard.type("queued keys, in order");  // no wait between keys
  await page.waitForFunction(() => window.tamrel.count() >= 21, {timeout: 5000});
  const out = await page.evaluate(() => Array.from(window.tamrel.output()));
  assert.equal(Buffer.from(out).toString("latin1"), "queued keys, in order");
  await page.close();
});

test("keyecho", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const com = example("keyecho.com");
  await runUntilKey(page, com, "keyecho.com");
  await typeInto(page);
  await page.keyboard.type("echo me");
  await page.keyboard.press("Enter");
  await page.keyboard.press("ArrowDown");  // its 00h ends the run
  const r = await page.evaluate(async () => {
    const r = await window.run;
    return {how: r.how, output: Array.from(r.output)};
  });
  assert.equal(hex(r.output), hex(nativeOr(com, "echo me\r\0", Buffer.from("echo me\r\nProgram terminated normally\n"))));
  assert.equal(r.how, "Program terminated normally");
  await screenHas(page, "Program terminated normally");
  fs.mkdirSync(artifacts, {recursive: true});
  await page.screenshot({path: path.join(artifacts, "keyecho.png")});
  await page.close();
});

test("the report's Japanese line", async (ctx) => {
  for (const cp of ["cp932", "cp437"]) {  // tamrel's own text whatever the code page
    const page = await open(ctx.b, ctx.base, "", ctx.foreign);
    await page.select("#page", cp);
    const r = await loadRun(page, example("illegal.com"), "illegal.com", null);
    assert.equal(hex(r.output), hex(nativeOr(example("illegal.com"), "", example("illegal.out"))));
    await screenHas(page, "Tamrel(仮)CPUは不正命令を検出しました。");
    assert.match(r.how, /^Tamrel\(仮\)CPUは不正命令を検出しました。 OF: 0x[0-9a-f]{4} OP: 0x[0-9a-f]{2}$/);
    await page.close();
  }
});

// How each end reads on the status line: tamrel's last message, its lines
// on one line, or the page's words for an end with none; the message is
// the last the native binary writes.
test("each end's words on the status line", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => /^tamrel's banner — \d+ bytes written in \d+ ms$/.test(document.getElementById("status").textContent));
  const ends = [
    {com: [0xcd, 0x20], how: "Program terminated normally", said: true},
    {com: [0x90, 0x90, 0xeb, 0xfe], how: "tamrel: [endless loop]@0002", said: true},
    {com: [0xcc], how: "tamrel: [breakpoint]@int3", said: true},
    {com: [0x90], how: "ended at the image's end", said: false},
    {com: [0x90, 0x0f], how: "Tamrel(仮)CPUは不正命令を検出しました。 OF: 0x0001 OP: 0x0f", said: false},
  ];
  for (const e of ends) {
    const r = await loadRun(page, Buffer.from(e.com), "end.com", null);
    assert.equal(r.how, e.how, hex(e.com));
    await page.waitForFunction((how) => document.getElementById("status").textContent.startsWith(`${how} — `), {}, r.how);
    const native = where.native && nativeRun(Buffer.from(e.com), "");
    if (native && e.said) assert.equal(native.toString("latin1").trimEnd().split("\n").pop(), e.how, hex(e.com));
  }
  await page.close();
});

test("filter with an input text, saved", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const text = example("filter.in").toString("latin1").replace(/\r\n/g, "\n");  // a textarea's line ends
  await page.evaluate((bytes) => window.tamrel.load(new Uint8Array(bytes), "filter.com"), Array.from(example("filter.com")));
  await page.evaluate(() => (document.getElementById("inputbox").open = true));
  await page.type("#input", text);
  await page.click("#run");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const saved = await download(page, "#save", "filter.out");
  assert.equal(hex(saved), hex(nativeOr(example("filter.com"), text, Buffer.from(text + "\nProgram terminated normally\n"))));
  await page.close();
});

test("a file of 64 KiB + 1", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const big = Buffer.alloc(65537, 0x90);
  const r = await loadRun(page, big, "big.com", null);
  assert.equal(Buffer.from(r.output).toString("latin1"), "\nCOM file size over(64kB).\n");
  assert.equal(r.how, "COM file size over(64kB).");
  await screenHas(page, "COM file size over(64kB).");
  await page.close();
});

test("wave for 5 s, then Stop", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const com = example("wave.com");
  await page.evaluate((bytes) => {
    window.tamrel.load(new Uint8Array(bytes), "wave.com");
    window.tamrel.run({});
  }, Array.from(com));
  await new Promise((r) => setTimeout(r, 5000));
  // From the click's event (its time stamp is when the input came) to
  // the run's end, on the page's clock.
  await page.evaluate(() => {
    document.getElementById("stop").addEventListener("pointerdown", (e) => (window.clicked = e.timeStamp));
  });
  await page.click("#stop");
  await page.waitForFunction(() => window.tamrel.state() === "ended", {polling: 5});
  const took = await page.evaluate(() => window.tamrel.endedAt() - window.clicked);
  assert.ok(took < 100, `Stop took ${took} ms`);
  const r = await page.evaluate(() => ({count: window.tamrel.count(), kept: window.tamrel.output().length,
                                        status: document.getElementById("status").textContent}));
  assert.ok(r.count > 1e6, `only ${r.count} bytes in 5 s`);
  assert.equal(r.kept, Math.min(r.count, 64 << 20));
  assert.match(r.status, /^stopped — .*the first 64 MiB are kept for Save output$/);
  const head = await page.evaluate(() => Array.from(window.tamrel.output().subarray(0, 100000)));
  assert.equal(hex(head), hex(nativeOr(com, "", null, 100000) || head));
  await screenHas(page, "*");
  await page.close();
});

test("Stop at random moments", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const wave = example("wave.com");
  const head = nativeOr(wave, "", null, 1 << 16);
  for (let i = 0; i < 30; ++i) {
    // wave, or the key echo stopped while it waits or before; a random delay
    const com = i % 3 ? wave : echo;
    const delay = Math.floor(Math.random() * 120);
    const r = await page.evaluate(async (bytes, delay) => {
      window.tamrel.load(new Uint8Array(bytes), "x.com");
      const done = window.tamrel.run({});
      await new Promise((res) => setTimeout(res, delay));
      window.tamrel.stop();
      const state = window.tamrel.state();
      const result = await done;
      return {state, how: result.how, n: result.output.length, head: Array.from(result.output.subarray(0, 1 << 16))};
    }, Array.from(com), delay);
    assert.equal(r.state, "ended", `run ${i}`);
    assert.equal(r.how, "stopped", `run ${i}`);
    if (com === wave && head) assert.equal(hex(r.head), hex(head.subarray(0, r.head.length)), `run ${i}: not wave's first bytes`);
    if (com === echo) assert.equal(r.n, 0);
  }
  const r = await loadRun(page, example("hello.com"), "hello.com", null);  // the page runs on
  assert.equal(hex(r.output), hex(example("hello.out")));
  await page.close();
});

test("a #com link with &in", async (ctx) => {
  const b64 = (b) => b.toString("base64url");
  const com = example("filter.com"), input = example("filter.in");
  const page = await open(ctx.b, ctx.base, `#com=${b64(com)}&in=${b64(input)}`, ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const out = await page.evaluate(() => Array.from(window.tamrel.output()));
  assert.equal(hex(out), hex(nativeOr(com, input, example("filter.out"))));
  // Copy link gives the same link back.
  await page.click("#copy");
  const link = await page.$eval("#link", (e) => e.value);
  assert.equal(new URL(link).hash, `#com=${b64(com)}&in=${b64(input)}`);
  await page.close();
});

test("the file picker", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  // The banner's run ends first, so its end line cannot replace the
  // loaded file's status.
  await page.waitForFunction(() => window.tamrel.state() === "ended", {timeout: 5000});
  const input = await page.$("#file");
  await input.uploadFile(path.join(root, "examples", "hello.com"));
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("hello.com: "));
  await page.click("#run");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const out = await page.evaluate(() => Array.from(window.tamrel.output()));
  assert.equal(hex(out), hex(nativeOr(example("hello.com"), "", example("hello.out"))));
  await page.close();
});

// The row of keys under the terminal, each clicked while the key echo
// reads, and the codes a read gets for it; Ctrl marks the next letter
// typed, and a second click lets it go.
const onScreen = [
  ["Escape", 0x1b], ["Tab", 0x09], ["ArrowLeft", 0x00, 0x4b], ["ArrowUp", 0x00, 0x48], ["ArrowDown", 0x00, 0x50],
  ["ArrowRight", 0x00, 0x4d], ["F1", 0x00, 0x3b], ["F2", 0x00, 0x3c], ["F3", 0x00, 0x3d], ["F4", 0x00, 0x3e],
  ["F5", 0x00, 0x3f], ["F6", 0x00, 0x40], ["F7", 0x00, 0x41], ["F8", 0x00, 0x42], ["F9", 0x00, 0x43],
  ["F10", 0x00, 0x44],
];
const withCtrl = [
  {clicks: 1, press: "a", codes: [0x01]}, {clicks: 1, press: "z", codes: [0x1a]}, {clicks: 1, press: "M", codes: [0x0d]},
  {clicks: 2, press: "b", codes: [0x62]}, {clicks: 0, press: "c", codes: [0x63]},
];

// Waits for the echo of codes (the whole run's so far), and compares.
async function echoed(page, codes, what) {
  await page.waitForFunction((n) => window.tamrel.count() >= n, {timeout: 5000}, codes.length).catch(() => {});
  assert.equal(hex(await page.evaluate(() => Array.from(window.tamrel.output()))), hex(codes), what);
}

test("the on-screen keys", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await runUntilKey(page, echo, "echo.com");
  await typeInto(page);
  const codes = [];
  const pressed = () => page.$eval("#ctrl", (e) => e.getAttribute("aria-pressed"));
  for (const [key, ...c] of onScreen) {
    await page.click(`#keys button[data-key="${key}"]`);
    codes.push(...c);
    await echoed(page, codes, key);
  }
  for (const k of withCtrl) {
    for (let i = 0; i < k.clicks; ++i) await page.click("#ctrl");
    assert.equal(await pressed(), String(k.clicks === 1), `Ctrl clicked ${k.clicks} times`);
    await page.keyboard.press(k.press);  // the terminal kept the focus
    codes.push(...k.codes);
    await echoed(page, codes, `Ctrl clicked ${k.clicks} times, then ${k.press}`);
    assert.equal(await pressed(), "false", `after ${k.press}`);
  }
  const out = await page.evaluate(() => Array.from(window.tamrel.output()));
  const input = Buffer.from(codes);
  assert.equal(hex(out), hex(nativeOr(echo, input, input, codes.length)));
  assert.equal(await page.evaluate(() => window.tamrel.state()), "key");
  await page.close();
});

// A file dropped on the page as the browser drops one: dragenter,
// dragover and drop events carrying it, on the terminal.
async function drop(page, bytes, name) {
  return page.evaluate((bytes, name) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(bytes)], name, {type: "application/octet-stream"}));
    const at = document.getElementById("term");
    const fire = (type) => {
      const e = new DragEvent(type, {bubbles: true, cancelable: true, composed: true, dataTransfer: dt});
      at.dispatchEvent(e);
      return e.defaultPrevented;
    };
    fire("dragenter");
    const over = fire("dragover");  // taken (cancelled), or the browser would open the file itself
    const dragging = document.body.classList.contains("dragging");
    const dropped = fire("drop");
    return {over, dragging, dropped, after: document.body.classList.contains("dragging")};
  }, Array.from(bytes), name);
}

const drops = [
  {name: "hello.com", com: () => example("hello.com"), out: () => example("hello.out"),
   status: "hello.com: ", how: "Program terminated normally"},
  {name: "big.com", com: () => Buffer.alloc(65536, 0x90), out: () => Buffer.from("\nCOM file size over(64kB).\n"),
   status: "big.com: 65,536 bytes: COM file size over(64kB).", how: "COM file size over(64kB)."},
];

test("a .com file dropped on the page", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  // The banner's run first ends: its end's line would take the status
  // line's place.
  await page.waitForFunction(() => window.tamrel.state() === "ended", {timeout: 5000});
  for (const d of drops) {
    const com = d.com();
    const r = await drop(page, com, d.name);
    assert.deepEqual(r, {over: true, dragging: true, dropped: true, after: false}, d.name);
    await page.waitForFunction((t) => document.getElementById("status").textContent.startsWith(t), {timeout: 5000}, d.status);
    await page.click("#run");
    await page.waitForFunction(() => window.tamrel.state() === "ended", {timeout: 5000});
    const out = await page.evaluate(() => Array.from(window.tamrel.output()));
    assert.equal(hex(out), hex(nativeOr(com, "", d.out())), d.name);
    assert.match(await page.$eval("#status", (e) => e.textContent), new RegExp(`^${d.how.replace(/[.()]/g, "\\$&")} — `));
  }
  await page.close();
});

test("no request outside the page's origin", async (ctx) => {
  assert.deepEqual(ctx.foreign, []);
});

runCases(pageDir, cases, "the page's tests");
