// What the page's tests and its benchmark share: a static file server for
// the built page on 127.0.0.1 (with a sub-folder, as on a real site),
// headless Chromium driven by puppeteer-core, which counts every request
// that leaves the page's own origin, the native binary's runs, scratch
// folders, and the page's modules loaded into node.
"use strict";
const assert = require("assert");
const cp = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

// A new empty folder for scratch files; the caller removes it.
const scratch = (what) => fs.mkdtempSync(path.join(os.tmpdir(), `tamrel-${what}-`));

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".json": "application/json",
};

// Serves dir under /sub/ (nothing else), with no special headers.
function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    const rel = decodeURIComponent(url.pathname).replace(/^\/sub\//, "");
    const file = path.join(dir, rel === "" ? "index.html" : rel);
    if (!url.pathname.startsWith("/sub/") || !file.startsWith(dir) || !fs.existsSync(file) ||
        fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream"});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function browser(extra = []) {
  const puppeteer = require("puppeteer-core");  // here: the tests in node alone have no puppeteer
  const dir = scratch("chromium");
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${dir}`, ...extra];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // Chromium refuses root otherwise
  const b = await puppeteer.launch({executablePath: process.env.TAMREL_CHROMIUM || "/usr/bin/chromium", args,
                                    headless: true, defaultViewport: {width: 1000, height: 680}});
  b.tamrelDir = dir;
  return b;
}

async function close(b, server) {
  await b.close();
  fs.rmSync(b.tamrelDir, {recursive: true, force: true});
  server.close();
}

// The page at base + hash in a new tab (or in tab); foreign collects every
// request to another origin. A new tab opens with nothing the page kept in
// the browser's storage before (its text, input and breakpoints), as a
// returning visitor's with no work kept: hello in the editor and the
// banner in the terminal. first: as the very first visit instead (which
// opens the course's first lesson).
async function open(b, base, hash = "", foreign = [], tab = null, {first = false} = {}) {
  const page = tab || (await b.newPage());
  const origin = new URL(base).origin;
  if (!tab) {
    const cdp = await page.createCDPSession();
    await cdp.send("Storage.clearDataForOrigin", {origin, storageTypes: "local_storage"});
    await cdp.detach();
  }
  if (!first) {
    await page.evaluateOnNewDocument((origin) => {
      if (location.origin === origin) localStorage.setItem("tamrel.visited", "1");
    }, origin);
  }
  page.on("request", (r) => {
    const u = r.url();
    if (!u.startsWith(origin) && !u.startsWith("data:") && !u.startsWith("blob:")) foreign.push(u);
  });
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto(base + hash);
  // The banner's run has begun; a first visit's lesson waits for Run.
  if (first) await page.waitForFunction(() => window.tamrel && !document.getElementById("exercise").hidden);
  else await page.waitForFunction(() => window.tamrel && window.tamrel.state() !== "idle");
  return page;
}

// Where the tests find things: the source tree, the built page, the
// native binary (TAMREL_NATIVE; may be empty), the native tamrel-check
// (TAMREL_NATIVE_CHECK; may be empty) and the artifacts' folder.
const root = path.resolve(__dirname, "../..");
const where = {
  root,
  page: process.env.TAMREL_PAGE || path.join(root, "build-web/web"),
  native: process.env.TAMREL_NATIVE || "",
  check: process.env.TAMREL_NATIVE_CHECK || "",
  artifacts: process.env.TAMREL_ARTIFACTS || path.join(root, "build-web/artifacts"),
};
const example = (name) => fs.readFileSync(path.join(root, "examples", name));

// What the native binary writes into a pipe for com (null: run with no
// argument) with input. Options: max cuts an endless run's output to its
// first bytes; env adds variables; file names a file the run writes in
// its folder (named so in env), whose bytes are given instead. Null
// without a native binary.
function nativeRun(com, input, {max = 0, env = {}, file = null} = {}) {
  if (!where.native) return null;
  const dir = scratch("native");
  if (com) fs.writeFileSync(path.join(dir, "p.com"), com);
  fs.writeFileSync(path.join(dir, "in"), input || "");
  const cut = max ? ` | head -c ${max}` : "";
  const out = cp.execSync(`'${where.native}' ${com ? "p.com" : ""} < in${cut}`,
                          {cwd: dir, maxBuffer: 1 << 28, env: {...process.env, ...env}});
  const got = file ? fs.readFileSync(path.join(dir, file)) : out;
  fs.rmSync(dir, {recursive: true});
  return got;
}

// Loads com as name in the page and runs it with input: how it ended and
// its output.
async function loadRun(page, com, name, input) {
  return page.evaluate(async (bytes, name, input) => {
    window.tamrel.load(new Uint8Array(bytes), name);
    const r = await window.tamrel.run({input});
    return {how: r.how, output: Array.from(r.output)};
  }, Array.from(com), name, input);
}

// Waits until the terminal shows text.
async function screenHas(page, text) {
  await page.waitForFunction((t) => window.tamrel.screen().join("\n").includes(t), {timeout: 5000}, text);
}

// Waits until a debug run stands before its first instruction.
async function firstStop(page) {
  await page.waitForFunction(() => /^before the first/.test(document.getElementById("dbg-status").textContent));
}

// Reads a key with 08h and writes its byte back with 02h, for ever.
const echo = Buffer.from([0xb4, 0x08, 0xcd, 0x21, 0x88, 0xc2, 0xb4, 0x02, 0xcd, 0x21, 0xeb, 0xf4]);

// Loads com as name and runs it (window.run: the run's promise) until it
// waits for a key.
async function runUntilKey(page, com, name) {
  await page.evaluate((bytes, name) => {
    window.tamrel.load(new Uint8Array(bytes), name);
    window.run = window.tamrel.run({});
  }, Array.from(com), name);
  await page.waitForFunction(() => window.tamrel.state() === "key");
}

// Gives the terminal the keyboard's focus.
async function typeInto(page) {
  await page.click("#term");
  await page.waitForFunction(() => document.activeElement && document.activeElement.classList.contains("xterm-helper-textarea"));
}

const hex = (b) => Buffer.from(b).toString("hex");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Clicks selector on page and gives the bytes of the file it downloads
// as name.
async function download(page, selector, name) {
  const dl = scratch("download");
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: dl});
  await page.click(selector);
  const file = path.join(dl, name);
  // A large file appears before Chromium has written all of it: it is read
  // once no part file is left and its size has stood still for 100 ms.
  const size = () => (fs.existsSync(file) ? fs.statSync(file).size : -1);
  const partial = () => fs.readdirSync(dl).some((f) => f.endsWith(".crdownload"));
  for (let i = 0, last = -2; i < 300; ++i) {
    await new Promise((r) => setTimeout(r, 100));
    const now = size();
    if (now >= 0 && now === last && !partial()) break;
    last = now;
  }
  const bytes = fs.readFileSync(file);
  fs.rmSync(dl, {recursive: true});
  return bytes;
}

// The page's ES module file (web/file) loaded into node, with the modules
// it imports (deps), from a scratch copy that node reads as modules.
async function pageModule(file, deps = []) {
  const tmp = scratch("module");
  for (const f of [file, ...deps]) fs.copyFileSync(path.join(root, "web", f), path.join(tmp, f));
  fs.writeFileSync(path.join(tmp, "package.json"), '{"type": "module"}\n');
  const m = await import(path.join(tmp, file));
  fs.rmSync(tmp, {recursive: true});
  return m;
}

// Serves dir, runs each case {name, fn} (or those named on the command
// line) with a context {b, base, foreign, skipped} and ends the process:
// status 1 when one failed or a request left the page's origin.
async function runCases(dir, cases, what) {
  const server = await serve(dir);
  const base = `http://127.0.0.1:${server.address().port}/sub/`;
  const b = await browser();
  const ctx = {b, base, foreign: [], skipped: []};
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
  if (ctx.foreign.length) {
    ++failed;
    console.log(`FAIL requests outside the page's origin: ${ctx.foreign.join(" ")}`);
  }
  await close(b, server);
  for (const s of ctx.skipped) console.log(`skipped: ${s}`);
  if (failed) console.log(`${failed} of ${what} failed`);
  process.exit(failed ? 1 : 0);
}

// What tamrel-check --json gives for file on ex: its lines, without "file".
function nativeCheck(ex, file) {
  const r = cp.spawnSync(where.check, ["--json", ex, file], {encoding: "utf8"});
  assert.ok(r.status === 0 || r.status === 1, r.stderr);
  return r.stdout.trim().split("\n").map((l) => {
    const o = JSON.parse(l);
    delete o.file;
    return o;
  });
}

module.exports = {
  serve, browser, close, open, runCases, where, example, download, nativeRun, loadRun, runUntilKey, echo, typeInto,
  screenHas, firstStop, scratch, pageModule, hex, sleep, nativeCheck,
};
