// The page in headless Chromium: real key events typed into the terminal,
// and the bytes each run writes compared with the native binary's for the
// same program and keys (TAMREL_NATIVE; without it, the examples'
// checked-in outputs, which the native tests hold the binary to).
"use strict";
const assert = require("assert");
const cp = require("child_process");
const fs = require("fs");
const path = require("path");
const {serve, browser, close, open} = require("./lib.js");

const root = path.resolve(__dirname, "../..");
const pageDir = process.env.TAMREL_PAGE || path.join(root, "build-web/web");
const native = process.env.TAMREL_NATIVE || "";
const artifacts = process.env.TAMREL_ARTIFACTS || path.join(root, "build-web/artifacts");
const example = (name) => fs.readFileSync(path.join(root, "examples", name));

// What the native binary writes into a pipe for com and input; max cuts
// an endless run's output to its first bytes.
// com null runs it with no argument.
function nativeRun(com, input, expected, max) {
  if (!native) return expected;
  const dir = fs.mkdtempSync("/tmp/tamrel-native-");
  if (com) fs.writeFileSync(path.join(dir, "p.com"), com);
  fs.writeFileSync(path.join(dir, "in"), input || "");
  const cut = max ? ` | head -c ${max}` : "";
  const out = cp.execSync(`'${native}' ${com ? "p.com" : ""} < in${cut}`, {cwd: dir});
  fs.rmSync(dir, {recursive: true});
  return out;
}

const hex = (b) => Buffer.from(b).toString("hex");

async function loadRun(page, com, name, input) {
  return page.evaluate(async (bytes, name, input) => {
    window.tamrel.load(new Uint8Array(bytes), name);
    const r = await window.tamrel.run({input});
    return {how: r.how, output: Array.from(r.output)};
  }, Array.from(com), name, input);
}

async function screenHas(page, text) {
  await page.waitForFunction((t) => window.tamrel.screen().join("\n").includes(t), {timeout: 5000}, text);
}

const cases = [];
const test = (name, fn) => cases.push({name, fn});

test("banner", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await screenHas(page, "Tamrel(仮) ver");
  const version = /project\(tamrel VERSION (\S+)/.exec(fs.readFileSync(path.join(root, "CMakeLists.txt"), "latin1"))[1];
  const banner = Buffer.from(`\nTamrel(\x89\xBC) ver${version}\n Copyright (c) 2026 the tamrel authors\n`, "latin1");
  const out = await page.evaluate(() => Array.from(window.tamrel.output()));
  assert.equal(hex(out), hex(nativeRun(null, "", banner)));
  await page.close();
});

test("hello", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const r = await loadRun(page, example("hello.com"), "hello.com", null);
  assert.equal(hex(r.output), hex(nativeRun(example("hello.com"), "", example("hello.out"))));
  assert.equal(r.how, "Program terminated normally");
  await screenHas(page, "Program terminated normally");
  fs.mkdirSync(artifacts, {recursive: true});
  await page.screenshot({path: path.join(artifacts, "hello.png")});
  await page.close();
});

async function main() {
  const server = await serve(pageDir);
  const base = `http://127.0.0.1:${server.address().port}/sub/`;
  const b = await browser();
  const ctx = {b, base, foreign: []};
  const only = process.argv.slice(2);
  let failed = 0;
  for (const c of cases) {
    if (only.length && !only.includes(c.name)) continue;
    const t0 = Date.now();
    try {
      await c.fn(ctx);
      console.log(`ok   ${c.name} (${Date.now() - t0} ms)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${c.name}: ${e.stack || e}`);
    }
  }
  await close(b, server);
  if (failed) console.log(`${failed} of the page's tests failed`);
  process.exit(failed ? 1 : 0);
}
main();
