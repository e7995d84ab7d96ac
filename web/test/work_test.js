// The page keeps a learner's work and follows the task, in headless
// Chromium with real keys: an edited link, the input and the breakpoints
// across a reload; text files opened as sources by their content; the
// debugger's keys wherever the focus is while it stands still; Run from
// the editor; hostile output, links and bytes; the names, counts and
// status lines; an edit while the debugger stands still.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const {open, runCases, where, firstStop, scratch, hex, sleep} = require("./lib.js");

const cases = [];
const test = (name, fn) => cases.push({name, fn});

const source = (page) => page.evaluate(() => window.tamrel.source());
const statusText = (page) => page.$eval("#status", (e) => e.textContent);
const packed = (text) => zlib.deflateRawSync(Buffer.from(text)).toString("base64url");

// Puts the editor's cursor at the end of its text.
async function toEnd(page) {
  await page.click(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
}

async function withKey(page, mod, key) {
  await page.keyboard.down(mod);
  await page.keyboard.press(key);
  await page.keyboard.up(mod);
}

// Reads a key, writes it, reads another, writes it, ends.
const twoKeys = "org 100h\nmov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\n" +
                "mov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\nint 20h\n";

test("an edited link, the input and the breakpoints survive a reload", async (ctx) => {
  const starter = "; a link's program\norg 100h\nmov dl, 'k'\nmov ah, 2\nint 21h\nint 20h\n";
  const page = await open(ctx.b, ctx.base, `#src=${packed(starter)}`, ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  assert.equal(await source(page), starter);
  await toEnd(page);
  await page.keyboard.type("; mine\n");
  const mine = starter + "; mine\n";
  assert.equal(await source(page), mine);
  await page.click("#inputbox summary");
  await page.click("#input");
  await page.keyboard.type("abc");
  await page.evaluate(() => window.tamrel.breakpoints.add(2));
  await page.reload();
  await page.waitForFunction(() => window.tamrel && window.tamrel.state() === "ended");
  // The saved text wins over the link's, and the choice between them is offered.
  assert.equal(await source(page), mine);
  assert.equal(await page.evaluate(() => window.tamrel.breakpoints.has(2)), true);
  assert.equal(await page.$eval("#versions", (e) => e.hidden), false);
  await page.click("#ver-starter");
  assert.equal(await source(page), starter);
  await page.click("#ver-mine");
  assert.equal(await source(page), mine);
  assert.equal(await page.$eval("#input", (e) => e.value), "abc");
  // The choice works from the keyboard, and is named.
  await page.focus("#ver-starter");
  await page.keyboard.press("Enter");
  assert.equal(await source(page), starter);
  const names = await page.$$eval("#versions button", (bs) => bs.map((b) => b.textContent.trim()));
  assert.deepEqual(names, ["Starter", "Your version"]);
  // Another link opens as its starter, with the text kept before beside it.
  const other = "; another link\norg 100h\nint 20h\n";
  await page.goto(`${ctx.base}#src=${packed(other)}`);
  await page.waitForFunction(() => window.tamrel && window.tamrel.state() === "ended");
  assert.equal(await source(page), other);
  assert.equal(await page.$eval("#ver-starter", (e) => e.getAttribute("aria-pressed")), "true");
  await page.click("#ver-mine");
  assert.equal(await source(page), starter);
  // On a phone, big enough to tap.
  await page.setViewport({width: 390, height: 844});
  const sizes = await page.$$eval("#versions button", (bs) => bs.map((b) => b.getBoundingClientRect().height));
  for (const h of sizes) assert.ok(h >= 44, `a button ${h} px tall`);
  await page.close();
});

test("text files open as sources by their content, by Open… and by drop", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const dir = scratch("text");
  const text = "org 100h\nmov dl, 'T'\nmov ah, 2\nint 21h\nint 20h\n";
  for (const name of ["prog.txt", "prog.s", "prog.nasm", "prog.inc"]) {
    fs.writeFileSync(path.join(dir, name), text + `; ${name}\n`);
    await (await page.$("#file")).uploadFile(path.join(dir, name));
    await page.waitForFunction((n) => window.tamrel.source().endsWith(`; ${n}\n`), {timeout: 3000}, name);
    await page.evaluate(() => { document.getElementById("file").value = ""; });
  }
  // Bytes named .txt are a program, as a .com.
  const com = Buffer.from([0xb2, 0x41, 0xb4, 0x02, 0xcd, 0x21, 0xcd, 0x20, 0x00]);
  fs.writeFileSync(path.join(dir, "bytes.txt"), com);
  await (await page.$("#file")).uploadFile(path.join(dir, "bytes.txt"));
  await page.waitForFunction(() => /^\s*org 100h$/m.test(window.tamrel.source()) &&
                                   document.getElementById("status").textContent.startsWith("bytes.txt: "));
  fs.rmSync(dir, {recursive: true});
  // Dropped.
  await page.evaluate((t) => {
    const dt = new DataTransfer();
    dt.items.add(new File([t], "dropped.s"));
    document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true, cancelable: true}));
  }, text);
  await page.waitForFunction((t) => window.tamrel.source() === t, {timeout: 3000}, text);
  await page.close();
});

test("the debugger's keys wherever the focus is, and Run from the editor", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  await page.evaluate((t) => window.tamrel.source(t), twoKeys);
  await page.click("#debug");
  await firstStop(page);
  await page.click("#dbg-dos");
  await page.waitForFunction(() => window.tamrel.state() === "key");
  await page.click("#term");
  await page.keyboard.press("x");
  await page.waitForFunction(() => /^after an INT 21h call/.test(document.getElementById("dbg-status").textContent));
  // The focus is still in the terminal: F10 steps, and gives the program nothing.
  const n = await page.evaluate(() => window.tamrel.executed());
  await page.keyboard.press("F10");
  await page.waitForFunction((n) => window.tamrel.executed() === n + 1, {timeout: 2000}, n);
  await withKey(page, "Shift", "F10");
  await page.waitForFunction((n) => window.tamrel.executed() === n, {timeout: 2000}, n);
  // The next read waits for a key: none was given by F10.
  await page.evaluate(() => window.tamrel.step());
  await page.waitForFunction(() => /^stepped/.test(document.getElementById("dbg-status").textContent));
  await page.click("#dbg-dos");  // the write
  await page.waitForFunction(() => /^after an INT 21h call/.test(document.getElementById("dbg-status").textContent) &&
                                   window.tamrel.screen()[0].startsWith("x"));
  await page.click("#dbg-dos");  // the read
  await page.waitForFunction(() => window.tamrel.state() === "key");
  await page.click("#term");
  await page.keyboard.press("y");
  await page.waitForFunction(() => /^after an INT 21h call/.test(document.getElementById("dbg-status").textContent));
  // F5 in the terminal, and in the editor, is the debugger's Run while it stands still.
  await page.click("#term");
  await page.keyboard.press("F5");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  assert.equal(Buffer.from(await page.evaluate(() => Array.from(window.tamrel.output()))).toString("latin1"),
               "xy\nProgram terminated normally\n");
  await page.click("#debug");
  await firstStop(page);
  await page.click(".cm-content");
  await page.keyboard.press("F5");
  await page.waitForFunction(() => window.tamrel.state() === "key");
  // The debug run went on (a Run would have ended it, and hidden the debugger).
  assert.equal(await page.$eval("#debugger", (e) => e.hidden), false);
  assert.match(await page.$eval("#dbg-status", (e) => e.textContent), /^(?!before the first)/);
  await page.click("#stop");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  // Ctrl+Enter and F5 in the editor run its program.
  await page.evaluate(() => window.tamrel.source("org 100h\nmov dl, 'R'\nmov ah, 2\nint 21h\nint 20h\n"));
  for (const [mod, key] of [["Control", "Enter"], [null, "F5"]]) {
    await page.evaluate(() => window.tamrel.load([0xcd, 0x20], "other.com"));
    await page.evaluate(() => window.tamrel.source("org 100h\nmov dl, 'R'\nmov ah, 2\nint 21h\nint 20h\n"));
    await page.click(".cm-content");
    if (mod) await withKey(page, mod, key);
    else await page.keyboard.press(key);
    await page.waitForFunction(() => window.tamrel.state() === "ended" &&
                                     /^R/.test(window.tamrel.screen()[0]), {timeout: 3000});
  }
  await page.close();
});

// A program that writes the parts, each by INT 21h 09h, and ends (a part
// given twice is in the image once).
function writes(parts) {
  const uniq = [...new Set(parts)];
  const codeLen = 2 + parts.length * 5 + 2;
  const at = new Map();
  let a = 0x100 + codeLen;
  for (const p of uniq) {
    at.set(p, a);
    a += p.length + 1;
  }
  const code = [0xb4, 0x09];
  for (const p of parts) code.push(0xba, at.get(p) & 0xff, at.get(p) >> 8, 0xcd, 0x21);
  code.push(0xcd, 0x20);
  return Buffer.concat([Buffer.from(code), ...uniq.map((p) => Buffer.from(p + "$", "latin1"))]);
}

test("an OSC string longer than the backlog stays dropped whole", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const a = "A".repeat(60000);
  const com = writes(["\x1b]0;", ...Array(20).fill(a), "\x07done"]);
  const r = await page.evaluate(async (bytes) => {
    window.tamrel.load(new Uint8Array(bytes), "osc.com");
    const r = await window.tamrel.run({});
    while (!window.tamrel.drawn()) await new Promise((f) => setTimeout(f, 20));
    await new Promise((f) => requestAnimationFrame(() => requestAnimationFrame(f)));
    return {how: r.how, count: window.tamrel.count(), screen: window.tamrel.screen().join("\n")};
  }, Array.from(com));
  assert.equal(r.how, "Program terminated normally");
  assert.ok(r.count > 1200000, `${r.count} bytes`);
  assert.ok(!r.screen.includes("AAAA"), "the string's text was drawn");
  assert.match(r.screen, /done/);
  await page.close();
});

// A deflate-raw stream of n zero bytes, made in pieces.
function zeros(n) {
  const d = zlib.createDeflateRaw({level: 9});
  const out = [];
  d.on("data", (c) => out.push(c));
  const piece = Buffer.alloc(1 << 20);
  for (let i = 0; i < n; i += piece.length) d.write(piece);
  return new Promise((resolve) => d.end(() => resolve(Buffer.concat(out))));
}

test("a link that inflates without end keeps the frames going, and the newest link wins", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const bomb = (await zeros(512 << 20)).toString("base64url");
  const gap = await page.evaluate(async (b) => {
    let last = performance.now(), gap = 0, done = false;
    const frame = () => {
      const now = performance.now();
      gap = Math.max(gap, now - last);
      last = now;
      if (!done) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    location.hash = `#src=${b}`;
    while (!/^the link's source cannot be read/.test(document.getElementById("status").textContent))
      await new Promise((f) => setTimeout(f, 10));
    await new Promise((f) => setTimeout(f, 50));
    done = true;
    return gap;
  }, bomb);
  assert.ok(gap < 400, `a gap of ${gap.toFixed(0)} ms between frames`);
  // A source link, then at once an image's: the image is loaded and run.
  const text = "org 100h\nmov dl, 'S'\nmov ah, 2\nint 21h\nint 20h\n";
  const com = Buffer.from([0xb2, 0x43, 0xb4, 0x02, 0xcd, 0x21, 0xcd, 0x20]);
  await page.evaluate(async (s, c) => {
    const changed = new Promise((r) => addEventListener("hashchange", r, {once: true}));
    location.hash = `#src=${s}`;
    await changed;  // the page has begun to read the source link
    location.hash = `#com=${c}`;
  }, packed(text), com.toString("base64url"));
  await sleep(800);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  assert.equal(Buffer.from(await page.evaluate(() => Array.from(window.tamrel.output()))).toString("latin1"),
               "C\nProgram terminated normally\n");
  assert.doesNotMatch(await source(page), /'S'/);
  await page.close();
});

test("only integers 0 to 255 are bytes", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const r = await page.evaluate(() => {
    const out = [];
    // eslint-disable-next-line no-sparse-arrays
    for (const v of [["x", -1, 1e9, 0xcd, 0x20], [0.5, NaN, Infinity], [0xcd, , 0x20], [256], [-0]]) {
      try {
        window.tamrel.load(v);
        out.push("loaded");
      } catch (e) {
        out.push(e.name);
      }
    }
    window.tamrel.load([0xcd, 0x20]);
    out.push(window.tamrel.state());
    return out;
  });
  assert.deepEqual(r.slice(0, 4), ["TypeError", "TypeError", "TypeError", "TypeError"]);
  assert.equal(r[4], "loaded");  // -0 is 0
  await page.close();
});

test("names, counts and status lines", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  // A first visit's program is program.asm.
  const {download} = require("./lib.js");
  await download(page, "#saveasm", "program.asm");
  // One byte is "1 byte", loaded and written.
  await page.evaluate(() => window.tamrel.load([0xc3], "one.com"));
  assert.equal(await statusText(page), "one.com: 1 byte");
  await page.evaluate(() => window.tamrel.source("org 100h\nmov dl, 'a'\nmov ah, 2\nint 21h\nmov ah, 8\nint 21h\nint 20h\n"));
  await page.click("#run");
  await page.waitForFunction(() => window.tamrel.state() === "key");
  await page.click("#stop");
  await page.waitForFunction(() => /^stopped — 1 byte written in \d+ ms$/.test(document.getElementById("status").textContent));
  // A debug run's end gives the time it ran, not the wall's (most of that
  // is the learner's: here the 300 ms before Run, and the wait for a key).
  await page.click("#debug");
  await firstStop(page);
  await sleep(300);
  await page.click("#dbg-cont");
  await page.waitForFunction(() => window.tamrel.state() === "key");
  await page.click("#stop");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  const ran = /^stopped — 1 byte written in (\d+) ms of running$/.exec(await statusText(page));
  assert.ok(ran && Number(ran[1]) < 300, await statusText(page));
  // The Example list goes back to none after Open.
  await page.waitForFunction(() => document.querySelectorAll("#examples option").length > 1);
  await page.select("#examples", "hello.com");
  await page.waitForFunction(() => /hello/i.test(window.tamrel.source()));
  const dir = scratch("names");
  fs.writeFileSync(path.join(dir, "x.asm"), "org 100h\nint 20h\n");
  await (await page.$("#file")).uploadFile(path.join(dir, "x.asm"));
  await page.waitForFunction(() => window.tamrel.source() === "org 100h\nint 20h\n");
  fs.rmSync(dir, {recursive: true});
  assert.equal(await page.$eval("#examples", (e) => e.value), "");
  // And after a link opens another program.
  await page.select("#examples", "hello.com");
  await page.waitForFunction(() => /hello/i.test(window.tamrel.source()));
  assert.equal(await page.$eval("#examples", (e) => e.value), "hello.com");
  const linked = zlib.deflateRawSync(Buffer.from("org 100h\nint 3\n")).toString("base64url");
  await page.evaluate((h) => { location.hash = h; }, `#src=${linked}`);
  await page.waitForFunction(() => window.tamrel.source() === "org 100h\nint 3\n");
  assert.equal(await page.$eval("#examples", (e) => e.value), "");
  // A status line about a line of the editor goes at the next edit.
  await page.evaluate(() => window.tamrel.source("; a comment\norg 100h\nint 20h\n"));
  const g = await page.evaluate(() => {
    const l = document.querySelector(".cm-content .cm-line").getBoundingClientRect();
    const g = document.querySelector(".cm-breaks").getBoundingClientRect();
    return {x: g.left + g.width / 2, y: l.top + l.height / 2};
  });
  await page.mouse.click(g.x, g.y);
  assert.match(await statusText(page), /^line 1 gives no byte/);
  await toEnd(page);
  await page.keyboard.type("nop\n");
  await page.waitForFunction(() => !/gives no byte/.test(document.getElementById("status").textContent), {timeout: 2000});
  // Enter keeps the indent; an indent typed after it takes its place.
  await page.evaluate(() => window.tamrel.source(""));
  await page.click(".cm-content");
  await page.keyboard.type("        mov ax, 1\n        mov bx, 2\n");
  assert.equal(await source(page), "        mov ax, 1\n        mov bx, 2\n        ");
  await page.close();
});

test("an edit while the debugger stands still", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  await page.evaluate(() => window.tamrel.source("org 100h\nmov dl, 'a'\nmov ah, 2\nint 21h\nint 20h\n"));
  await page.click("#debug");
  await firstStop(page);
  await page.click("#dbg-step");
  await page.waitForFunction(() => window.tamrel.line() === 3);
  // A comment and a blank line: the mark stays, at its line's new place.
  await page.click(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  await page.keyboard.type("; steps\n\n");
  await page.waitForFunction(() => window.tamrel.line() === 5 && document.querySelector(".cm-here") &&
                                   document.querySelector(".cm-here").textContent === "mov ah, 2", {timeout: 2000});
  // Code: the page says the run goes on with the old bytes.
  await toEnd(page);
  await page.keyboard.type("nop\n");
  await page.waitForFunction(() => /^edited: Debug again to run this/.test(document.getElementById("status").textContent),
                             {timeout: 2000});
  assert.equal(await page.$(".cm-here"), null);
  // Undone to the run's text: the mark is back.
  for (let i = 0; i < 2; ++i) await withKey(page, "Control", "z");
  await page.waitForFunction(() => window.tamrel.line() === 5 && document.querySelector(".cm-here"), {timeout: 2000});
  await page.close();
});

runCases(where.page, cases, "the work cases");
