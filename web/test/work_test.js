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

runCases(where.page, cases, "the work cases");
