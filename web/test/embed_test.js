// Exercises embedded in a course's page by embed.js, in headless Chromium:
// the course page on one origin, the page (and embed.js, sent with CORS,
// as a static host sends it) on another (a second port). Three <tamrel-exercise>
// elements: ready before their first check, Check in each with
// tamrel-check's verdicts, the source read and set, a source with errors
// answered, the student's own Run told to no one, the focus left where the
// course page put it, the frames sized by the page's size messages, and
// the lot at a phone's width. Also the host's counted runs: their end,
// `at` and count against tamrel-check's, and a host's huge input refused
// without holding up the frames.
"use strict";
const assert = require("assert");
const fs = require("fs");
const http = require("http");
const path = require("path");
const {runCases, where, sleep, scratch, nativeCheck} = require("./lib.js");

const cases = [];
const test = (name, fn) => cases.push({name, fn});
const course = path.join(where.root, "examples/course");
const lessons = ["01-hello", "03-key", "04-loop"];
const ids = ["e1", "e2", "e3"];

const types = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
               ".wasm": "application/wasm", ".json": "application/json"};
const listen = (server) => new Promise((r) => server.listen(0, "127.0.0.1", () => r(server)));

// The page's own server, which lets any origin load its files (embed.js
// is a module script of the course's page).
function pageServer() {
  return listen(http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/tamrel\//, "");
    const file = path.join(where.page, rel === "" ? "index.html" : rel);
    if (!file.startsWith(where.page) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream",
                        "Access-Control-Allow-Origin": "*"});
    fs.createReadStream(file).pipe(res);
  }));
}

// The course's page: an input that has the focus, three exercises, and
// every event of theirs kept in window.events; /ex/NAME are the lessons.
function courseServer(pageBase) {
  return listen(http.createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    if (url.pathname.startsWith("/ex/")) {
      res.writeHead(200, {"Content-Type": "application/json"});
      return res.end(fs.readFileSync(path.join(course, path.basename(url.pathname))));
    }
    res.writeHead(200, {"Content-Type": "text/html; charset=utf-8"});
    res.end(`<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1">
<style>body { margin: 8px; } tamrel-exercise { display: block; margin: 1em 0; }</style>
<h1>A course</h1><input id="box" autofocus>
<tamrel-exercise id="e1" src="/ex/${lessons[0]}.exercise.json"></tamrel-exercise>
<tamrel-exercise id="e2" src="/ex/${lessons[1]}.exercise.json" store="two"></tamrel-exercise>
<tamrel-exercise id="e3" src="/ex/${lessons[2]}.exercise.json" panels="exercise,editor,terminal,debug,tests"></tamrel-exercise>
<script>
window.events = [];
for (const el of document.querySelectorAll("tamrel-exercise"))
  for (const t of ["ready", "checked", "ended", "size"])
    el.addEventListener(t, (e) => events.push({el: el.id, type: t, detail: e.detail, at: performance.now()}));
window.$ = (id) => document.getElementById(id);
</script>
<script type="module" src="${pageBase}embed.js"></script>`);
  }));
}

let servers = null;
async function coursePage(ctx, viewport = {width: 1000, height: 680}) {
  if (!servers) {
    const p = await pageServer();
    const base = `http://127.0.0.1:${p.address().port}/tamrel/`;
    servers = {p, c: await courseServer(base), base};
  }
  // A first visit: a context of its own, with no work kept from the cases before.
  const context = await ctx.b.createBrowserContext();
  const page = await context.newPage();
  page.done = () => context.close();
  await page.setViewport(viewport);
  page.on("pageerror", (e) => console.error("course page error:", e.message));
  await page.goto(`http://127.0.0.1:${servers.c.address().port}/`, {waitUntil: "domcontentloaded"});
  await page.waitForFunction((n) => new Set(events.filter((e) => e.type === "ready").map((e) => e.el)).size === n,
                             {timeout: 20000}, ids.length);
  page.frameOf = async (id) => (await page.$(`#${id} iframe`)).contentFrame();
  return page;
}

test("three embedded exercises: ready first, then Check in each with tamrel-check's verdicts", async (ctx) => {
  const page = await coursePage(ctx);
  const ready = await page.evaluate(() => events.filter((e) => e.type === "ready").map((e) => e.at));
  console.log(`  iframe to ready: ${ready.map((t) => t.toFixed(0)).join(", ")} ms after the course page's start`);
  for (const [i, id] of ids.entries()) {
    const stem = lessons[i];
    const answer = fs.readFileSync(path.join(course, `${stem}.asm`), "utf8");
    const t = await page.evaluate(async (id, text) => {
      await $(id).setSource(text);
      const t0 = performance.now();
      const results = await $(id).check();
      return {results, ms: performance.now() - t0};
    }, id, answer);
    if (where.check) assert.deepEqual(t.results, nativeCheck(path.join(course, `${stem}.exercise.json`), path.join(course, `${stem}.asm`)), stem);
    assert.ok(t.results.every((r) => r.pass), stem);
    console.log(`  one check of ${t.results.length} tests (${stem}): ${t.ms.toFixed(0)} ms`);
  }
  // Each element's ready came before its first checked, and the checked
  // events carry the results.
  const ev = await page.evaluate(() => events.filter((e) => e.type !== "size"));
  for (const id of ids) {
    const mine = ev.filter((e) => e.el === id).map((e) => e.type);
    assert.deepEqual(mine, ["ready", "checked"], id);
  }
  // Check, the student's own button, in the frame shows the verdicts there.
  const f = await page.frameOf("e2");
  await f.focus("#ex-check");
  await page.keyboard.press("Enter");
  await f.waitForFunction(() => document.querySelectorAll("#ex-results li.pass").length === 3, {polling: 50});
  await page.done();
});

test("the source read and set, and a source with errors answered", async (ctx) => {
  const page = await coursePage(ctx);
  const starter = JSON.parse(fs.readFileSync(path.join(course, `${lessons[0]}.exercise.json`), "utf8")).starter;
  const got = await page.evaluate(async () => {
    const was = await $("e1").source;
    const set = await $("e1").setSource("org 100h\nint 20h\n");
    const now = await $("e1").source;
    $("e1").source = "org 100h\n  mov ax,\n";  // the setter: the next request waits for it
    const bad = await $("e1").check();
    return {was, set, now, bad, text: await $("e1").source};
  });
  assert.equal(got.was, starter);
  assert.deepEqual(got.set.errors, []);
  assert.equal(got.now, "org 100h\nint 20h\n");
  assert.equal(got.text, "org 100h\n  mov ax,\n");
  assert.equal(got.bad.length, 1);
  assert.equal(got.bad[0].end, "asm-error");
  assert.equal(got.bad[0].test, null);
  assert.ok(got.bad[0].errors.length >= 1 && got.bad[0].errors[0].line === 2, JSON.stringify(got.bad[0].errors));
  // The editor in the frame shows it, its line marked.
  const f = await page.frameOf("e1");
  assert.equal(await f.evaluate(() => window.tamrel.source()), "org 100h\n  mov ax,\n");
  await page.done();
});

test("the student's Run is told to no host; the host's runs are counted", async (ctx) => {
  const page = await coursePage(ctx);
  const f = await page.frameOf("e1");
  await page.evaluate(() => $("e1").setSource("org 100h\nmov ah, 9\nmov dx, t\nint 21h\nint 20h\nt: db 'USER SECRET$'\n"));
  await f.focus("#embed-run");  // the student's key: Enter on Run
  await page.keyboard.press("Enter");
  await f.waitForFunction(() => window.tamrel.state() === "ended" && window.tamrel.screen().join("").includes("USER SECRET"), {polling: 50});
  await sleep(300);
  const heard = await page.evaluate(() => events.filter((e) => e.type === "ended" || JSON.stringify(e.detail || {}).includes("SECRET")).map((e) => e.type));
  assert.deepEqual(heard, []);
  // The host's runs: the end, where it came and the count, as tamrel-check
  // counts them in a test of the same input and limits, the same at each run.
  const writer = "org 100h\nl: mov dl, 'x'\nmov ah, 2\nint 21h\njmp short l\n";
  const key = "org 100h\nmov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\nint 20h\n";
  const table = [["org 100h\nint 20h\n", ""], [writer, "", {instructions: 1000}], [writer, "", {instructions: 1000}],
                 [writer, "", {instructions: 999, output: 10000}], [writer, "", {output: 7}], [key, "", {}], [key, "q", {output: 0}],
                 [key, "q"], ["org 100h\nint3\n", ""], ["org 100h\nmov dl, 'y'\nmov ah, 2\nint 21h\n", "", {}]];
  const runs = await page.evaluate(async (table) => {
    const out = [];
    for (const [source, input, limit] of table) {
      await $("e1").setSource(source);
      const r = await $("e1").run({input, limit});
      out.push({end: r.end, at: r.at, instructions: r.instructions, output: Array.from(r.output)});
    }
    return out;
  }, table);
  assert.deepEqual(runs[1], runs[2], "the same counted run twice");
  if (where.check) {
    const dir = scratch("embed-runs");
    for (const [i, [source, input, limit]] of table.entries()) {
      fs.writeFileSync(path.join(dir, "p.asm"), source);
      fs.writeFileSync(path.join(dir, "p.exercise.json"), JSON.stringify({tests: [{name: "run", input, ...(limit ? {limit} : {})}]}));
      const [want] = nativeCheck(path.join(dir, "p.exercise.json"), path.join(dir, "p.asm"));
      assert.deepEqual([runs[i].end, runs[i].at, runs[i].instructions], [want.end, want.at, want.instructions], `${source} ${JSON.stringify(limit)}`);
      // Where the counted run stopped the page's, the bytes are the counted run's.
      if (want.end === "limit") assert.equal(runs[i].output.length, Math.min(want.bytes, (limit && limit.output) ?? 1 << 20), source);
    }
    fs.rmSync(dir, {recursive: true});
  }
  assert.deepEqual(runs.map((r) => r.end), ["terminated", "limit", "limit", "limit", "limit", "input-ended", "limit", "terminated", "breakpoint", "image-end"]);
  assert.equal((await page.evaluate(() => events.filter((e) => e.type === "ended").length)), table.length);
  await page.done();
});

test("the frames keep away the focus, hide the page's chrome and take the page's height", async (ctx) => {
  for (const viewport of [{width: 1000, height: 680}, {width: 390, height: 844, isMobile: true, hasTouch: true}]) {
    const page = await coursePage(ctx, viewport);
    await page.evaluate(() => $("e3").check());
    await sleep(300);  // the sizes after the verdicts
    assert.equal(await page.evaluate(() => document.activeElement.id), "box", "the course page keeps its focus");
    for (const id of ids) {
      const f = await page.frameOf(id);
      const inside = await f.evaluate(() => ({
        height: Math.ceil(document.documentElement.getBoundingClientRect().height),
        wide: document.documentElement.scrollWidth - document.documentElement.clientWidth,
        shown: ["header", "footer", "#exercise", "#source", "#machine", "#embed-run", "#embed-debug"].map((s) => {
          const el = document.querySelector(s);
          return !!el && el.getClientRects().length > 0;
        }),
      }));
      const outside = await page.evaluate((id) => {
        const sizes = events.filter((e) => e.el === id && e.type === "size");
        return {frame: $(id).querySelector("iframe").getBoundingClientRect().height, last: sizes.length ? sizes[sizes.length - 1].detail.height : null};
      }, id);
      assert.equal(outside.last, inside.height, JSON.stringify([outside, inside]) + `${id} at ${viewport.width}: the last size message is the page's height`);
      assert.equal(Math.round(outside.frame), inside.height, `${id} at ${viewport.width}: the frame is as tall`);
      assert.ok(inside.wide <= 0, `${id} at ${viewport.width}: ${inside.wide} px wider than its frame`);
      assert.deepEqual(inside.shown, [false, false, true, true, true, true, id === "e3"], id);
    }
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
    assert.ok(wide <= 0, `the course page at ${viewport.width}: ${wide} px too wide`);
    // A size message from anything but the element's frame is ignored.
    const h = await page.evaluate(async () => {
      postMessage({tamrel: "size", height: 5}, "*");
      await new Promise((r) => setTimeout(r, 100));
      return $("e1").querySelector("iframe").getBoundingClientRect().height;
    });
    assert.ok(h > 100, `${h}`);
    await page.done();
  }
});

test("an element of source= and input= frames that program, with no exercise", async (ctx) => {
  const page = await coursePage(ctx);
  const echo = "org 100h\nmov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\nint 20h\n";
  const got = await page.evaluate(async (echo) => {
    const el = document.createElement("tamrel-exercise");
    el.id = "e4";
    el.setAttribute("source", echo);
    el.setAttribute("input", "z");
    el.setAttribute("panels", "editor,terminal");
    const ready = new Promise((resolve) => el.addEventListener("ready", resolve));
    document.body.append(el);
    await ready;
    const ran = await el.run({input: "z"});
    return {source: await el.source, end: ran.end, at: ran.at, output: new TextDecoder().decode(ran.output),
            check: await el.check().then(() => "checked", (e) => e.message)};
  }, echo);
  assert.equal(got.source, echo);
  assert.deepEqual([got.end, got.at], ["terminated", 10]);
  assert.match(got.output, /^z/);
  assert.match(got.check, /no exercise/);
  const f = await page.frameOf("e4");
  const inside = await f.evaluate(() => ({input: document.getElementById("input").value, panels: document.body.dataset.panels,
                                          exercise: document.getElementById("exercise").getClientRects().length}));
  assert.deepEqual(inside, {input: "z", panels: "editor,terminal", exercise: 0});
  await page.done();
});

// Counts the longest gap between the frame's animation frames in window.gap.
const frameGaps = (f) => f.evaluate(() => {
  window.gap = 0;
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    window.gap = Math.max(window.gap, now - last);
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});

test("a host's huge input is refused and answered; one at the limit holds up no frame", async (ctx) => {
  const page = await coursePage(ctx);
  const f = await page.frameOf("e1");
  // Through the element: refused before it is sent.
  const r = await page.evaluate(async () => $("e1").run({input: "x".repeat(100 << 20)}).then(() => "run", (e) => e.message));
  assert.equal(r, "the input is over 8388608 bytes: nothing was run");
  // At the limit: run, with an echo that ends at the input's end.
  const cat = "org 100h\nl: mov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\njmp l\n";
  // The frame's frames are counted from the run's request on, the
  // source set before it.
  await page.evaluate((cat) => $("e1").setSource(cat), cat);
  await frameGaps(f);
  const at = await page.evaluate(async () => {
    const t0 = performance.now();
    const a = await $("e1").run({input: "y".repeat(8 << 20), limit: {instructions: 100000000, output: 100}});
    return {end: a.end, bytes: a.output.length, ms: performance.now() - t0};
  });
  assert.deepEqual([at.end, at.bytes], ["limit", 100]);
  await sleep(200);
  const gap = await f.evaluate(() => window.gap);
  console.log(`  an input of 8 MiB: answered in ${at.ms.toFixed(0)} ms, the frame's longest gap ${gap.toFixed(0)} ms`);
  assert.ok(gap < 120, `a gap of ${gap.toFixed(0)} ms between the frame's frames`);
  // A host that posts 100 MB itself, or 8 MiB and a byte as bytes or as an
  // array: answered, nothing run.
  for (const kind of ["string", "bytes", "array"]) {
    const raw = await page.evaluate(async (kind) => {
      const w = $("e1").querySelector("iframe").contentWindow;
      const heard = new Promise((resolve) => addEventListener("message", (e) => e.data.id === kind && e.data.tamrel === "ended" && resolve(e.data.how)));
      const n = (8 << 20) + 1;
      const input = kind === "string" ? "x".repeat(100 << 20) : kind === "bytes" ? new Uint8Array(n) : new Array(n).fill(7);
      w.postMessage({tamrel: "run", input, id: kind}, "*");
      return heard;
    }, kind);
    assert.equal(raw, "the host's input is over 8388608 bytes: nothing was run", kind);
  }
  await page.done();
});

runCases(where.page, cases, "the embedding cases").finally(() => {
  if (servers) servers.p.close(), servers.c.close();
});
