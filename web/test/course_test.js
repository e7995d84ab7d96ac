// The page as a course is built on it, in headless Chromium: a host page
// on another origin that drives it by messages (the ready message and
// ping, every request answered once, to its sender alone, whatever the
// timing; a run of a source with errors answered; the page user's own
// runs never told to a host), a link that opens without running, and the
// page's checker against the native tamrel-check --json on the course's
// lessons and their wrong answers.
"use strict";
const assert = require("assert");
const cp = require("child_process");
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");
const {open, runCases, where, example, nativeRun, nativeCheck, hex, sleep, screenHas} = require("./lib.js");

const cases = [];
const test = (name, fn) => cases.push({name, fn});

const course = path.join(where.root, "examples/course");
const lessons = fs.readdirSync(course).filter((f) => f.endsWith(".exercise.json")).sort();
const packed = (text) => zlib.deflateRawSync(Buffer.from(text)).toString("base64url");
const hello = example("hello.com");
// Writes "USER SECRET" and ends.
const secret = Buffer.concat([Buffer.from([0xb4, 0x09, 0xba, 0x09, 0x01, 0xcd, 0x21, 0xcd, 0x20]), Buffer.from("USER SECRET$")]);

// A host page on its own origin: it frames the page at ?src=, posts the
// messages of ?load= at the frame's load event, and keeps in got every
// message the frame posts, in order.
let hostServer = null;
async function hostPage(ctx, src, atLoad = []) {
  if (!hostServer) {
    hostServer = http.createServer((req, res) => {
      res.writeHead(200, {"Content-Type": "text/html; charset=utf-8"});
      // A second frame of the host page, which talks to the page's frame itself.
      if (req.url.startsWith("/other")) return res.end(`<!doctype html><script>
window.got = [];
addEventListener("message", (e) => window.got.push(e.data));
window.post = (m) => parent.frames[0].postMessage(m, "*");
</script>`);
      res.end(`<!doctype html><input id="box" autofocus><iframe id="f" width="900" height="600"></iframe>
<script>
window.got = [];
const f = document.getElementById("f");
addEventListener("message", (e) => e.source === f.contentWindow && window.got.push(e.data));
const q = new URLSearchParams(location.search);
f.onload = () => {
  for (const m of JSON.parse(q.get("load") || "[]")) f.contentWindow.postMessage(m, "*");
  window.loaded = true;
};
f.src = q.get("src");
window.post = (m) => f.contentWindow.postMessage(m, "*");
window.answers = (id) => window.got.filter((m) => m.id === id && m.tamrel !== "state");
</script>`);
    });
    await new Promise((r) => hostServer.listen(0, "127.0.0.1", r));
  }
  const page = await ctx.b.newPage();
  page.on("pageerror", (e) => console.error("host page error:", e.message));
  const q = new URLSearchParams({src: ctx.base + src, load: JSON.stringify(atLoad)});
  await page.goto(`http://127.0.0.1:${hostServer.address().port}/?${q}`);
  await page.waitForFunction(() => window.loaded);
  page.frame = () => page.frames().find((f) => f.url().startsWith(ctx.base));
  return page;
}

// Waits until the host has heard n answers to id (not counting states).
const answered = (page, id, n = 1) =>
  page.waitForFunction((id, n) => window.answers(id).length >= n, {timeout: 10000}, id, n);

test("a request at the frame's load event waits for the link's program, and ready comes first", async (ctx) => {
  // With no link (the banner starts at load) and with a link's program.
  for (const hash of ["", `#com=${Buffer.from(example("keyecho.com")).toString("base64url")}`]) {
    const page = await hostPage(ctx, hash, [{tamrel: "run", com: Array.from(hello), input: "", id: 1}]);
    await answered(page, 1);
    await sleep(300);  // a second answer would come meanwhile
    const got = await page.evaluate(() => window.got.map((m) => ({...m, output: m.output && Array.from(m.output)})));
    const ended = got.filter((m) => m.tamrel === "ended");
    assert.equal(ended.length, 1, hash + JSON.stringify(got));
    assert.equal(ended[0].id, 1);
    assert.equal(ended[0].how, "Program terminated normally", hash);
    assert.equal(hex(ended[0].output), hex(nativeRun(hello, "") || example("hello.out")));
    assert.equal(got[0].tamrel, "ready", hash);
    assert.ok(got.filter((m) => m.tamrel === "ready").length === 1);
    assert.deepEqual(got.filter((m) => m.tamrel === "state").map((m) => `${m.state}:${m.id}`), ["running:1", "ended:1"]);
    await page.close();
  }
});

test("ping is answered at once, and every request exactly once to its own id", async (ctx) => {
  const page = await hostPage(ctx, "");
  await page.waitForFunction(() => window.got.some((m) => m.tamrel === "ready"));
  const got = await page.evaluate(async (wave, bytes) => {
    window.got = [];
    post({tamrel: "ping", id: "p"});
    // Two runs in a row, the first of an endless program, then a load and a stop.
    post({tamrel: "run", com: wave, input: "", id: "a"});
    post({tamrel: "run", com: bytes, input: "", id: "b"});
    for (let i = 0; i < 200 && !window.answers("b").length; ++i) await new Promise((r) => setTimeout(r, 25));
    post({tamrel: "load", com: wave, id: "l"});
    post({tamrel: "stop", id: "s"});
    await new Promise((r) => setTimeout(r, 800));
    return window.got.filter((m) => m.tamrel !== "state").map((m) => `${m.tamrel}:${m.id}:${m.end || ""}`);
  }, Array.from(example("wave.com")), Array.from(hello));
  assert.deepEqual(got.sort(), ["ended:a:stopped", "ended:b:terminated", "loaded:l:", "pong:p:", "stopped:s:"]);
  await page.close();
});

test("an answer goes to the window that asked, not to the page's parent", async (ctx) => {
  const page = await hostPage(ctx, "");
  await page.waitForFunction(() => window.got.some((m) => m.tamrel === "ready"));
  await page.evaluate(() => new Promise((resolve) => {
    const o = document.createElement("iframe");
    o.onload = resolve;
    o.src = "/other";
    document.body.append(o);
  }));
  const other = page.frames().find((f) => f.url().endsWith("/other"));
  await page.evaluate(() => (window.got = []));
  await other.evaluate((bytes) => {
    window.post({tamrel: "ping", id: "o1"});
    window.post({tamrel: "run", com: bytes, input: "", id: "o2"});
  }, Array.from(hello));
  await other.waitForFunction(() => window.got.some((m) => m.tamrel === "ended"));
  const heard = await other.evaluate(() => window.got.map((m) => `${m.tamrel}:${m.id}`));
  assert.deepEqual(heard, ["pong:o1", "state:o2", "state:o2", "ended:o2"]);
  assert.deepEqual(await page.evaluate(() => window.got), []);
  await page.close();
});

test("a run of a source with errors is answered, and the user's next run is told to no host", async (ctx) => {
  const page = await hostPage(ctx, `#src=${packed("org 100h\n  mov ax,\n")}&run=0`);
  await page.waitForFunction(() => window.got.some((m) => m.tamrel === "ready"));
  await page.evaluate(() => post({tamrel: "run", input: "", id: "bad"}));
  await answered(page, "bad");
  const bad = await page.evaluate(() => window.answers("bad").map((m) => ({...m, output: Array.from(m.output)})));
  assert.equal(bad.length, 1);
  assert.equal(bad[0].tamrel, "ended");
  assert.equal(bad[0].end, "asm-error");
  assert.equal(bad[0].how, "the source has errors: nothing run");
  assert.equal(bad[0].errors[0].line, 2);
  assert.equal(bad[0].errors[0].severity, "error");
  assert.equal(bad[0].output.length, 0);
  // The page's user runs a program of their own, with Run, then from the API.
  const frame = page.frame();
  await page.evaluate(() => (window.got = []));
  await frame.evaluate((bytes) => window.tamrel.load(new Uint8Array(bytes), "mine.com"), Array.from(secret));
  await frame.click("#run");
  await frame.waitForFunction(() => window.tamrel.state() === "ended" && window.tamrel.screen().join("").includes("USER SECRET"));
  await frame.evaluate(() => window.tamrel.run({input: ""}));
  await sleep(300);
  assert.deepEqual(await page.evaluate(() => window.got), []);
  await page.close();
});

test("a host's run stopped by the user's Run is answered once, to the host", async (ctx) => {
  const page = await hostPage(ctx, "");
  await page.waitForFunction(() => window.got.some((m) => m.tamrel === "ready"));
  await page.evaluate((wave) => post({tamrel: "run", com: wave, input: "", id: "w"}), Array.from(example("wave.com")));
  await page.waitForFunction(() => window.got.some((m) => m.state === "running" && m.id === "w"));
  // The user runs it again with Run, which ends the host's run.
  const frame = page.frame();
  await frame.click("#run");
  await frame.waitForFunction(() => window.tamrel.state() === "running" && window.tamrel.count() > 0);
  await frame.click("#stop");
  await sleep(300);
  const got = await page.evaluate(() => window.got.map((m) => `${m.tamrel}:${m.id}:${m.how || m.state || ""}`));
  assert.deepEqual(got.filter((m) => !m.startsWith("ready")), ["state:w:running", "state:w:ended", "ended:w:stopped"]);
  await page.close();
});

test("run=0 opens a link's program without running it", async (ctx) => {
  const page = await ctx.b.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  const text = "org 100h\nint 20h\n";
  await page.goto(`${ctx.base}#src=${packed(text)}&run=0`);
  await page.waitForFunction(() => window.tamrel && window.tamrel.source() !== "");
  await sleep(300);
  assert.equal(await page.evaluate(() => window.tamrel.state()), "idle");
  assert.equal(await page.evaluate(() => window.tamrel.source()), text);
  await page.click("#run");
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  await page.close();
});

test("the page's verdicts are tamrel-check's, on every lesson and its wrong answers", async (ctx) => {
  if (!where.check) return ctx.skipped.push("no native tamrel-check (TAMREL_NATIVE_CHECK) to compare verdicts with");
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const wrong = fs.readdirSync(path.join(course, "wrong"));
  let n = 0;
  for (const l of lessons) {
    const ex = path.join(course, l);
    const stem = l.replace(/\.exercise\.json$/, "");
    const files = [path.join(course, `${stem}.asm`), ...wrong.filter((w) => w.startsWith(stem + ".")).map((w) => path.join(course, "wrong", w))];
    for (const f of files) {
      const got = await page.evaluate(async (ex, text) => {
        window.tamrel.source(text);
        return window.tamrel.check(ex);
      }, fs.readFileSync(ex, "utf8"), fs.readFileSync(f, "utf8"));
      assert.deepEqual(got, nativeCheck(ex, f), f);
      ++n;
    }
  }
  assert.ok(n >= 16, `${n} files`);
  // An image, one that is no COM file, and an exercise given as an object.
  const ex1 = path.join(course, lessons[0]);
  const scratchDir = fs.mkdtempSync(path.join(require("os").tmpdir(), "tamrel-course-"));
  for (const [name, bytes] of [["hello.com", hello], ["big.com", Buffer.alloc(0x10000, 0x90)]]) {
    const file = path.join(scratchDir, name);
    fs.writeFileSync(file, bytes);
    const got = await page.evaluate(async (ex, bytes) => {
      window.tamrel.load(new Uint8Array(bytes), "x.com");
      return window.tamrel.check(JSON.parse(ex));
    }, fs.readFileSync(ex1, "utf8"), Array.from(bytes));
    assert.deepEqual(got, nativeCheck(ex1, file), name);
  }
  // A bad exercise: the checker's message, which names the field.
  const bad = path.join(scratchDir, "bad.exercise.json");
  fs.writeFileSync(bad, '{"title": "t", "tests": [{"name": "x", "end": 3}]}');
  const r = cp.spawnSync(where.check, [bad, path.join(scratchDir, "hello.com")], {encoding: "utf8"});
  assert.equal(r.status, 2);
  const why = await page.evaluate((ex) => window.tamrel.check(ex).then(() => "no error", (e) => e.message), fs.readFileSync(bad, "utf8"));
  assert.equal(`tamrel-check: ${bad}: ${why.replace(/^the exercise: /, "")}\n`, r.stderr);
  fs.rmSync(scratchDir, {recursive: true});
  await page.close();
});

test("a host's check gets tamrel-check's verdicts, once", async (ctx) => {
  if (!where.check) return ctx.skipped.push("no native tamrel-check (TAMREL_NATIVE_CHECK) to compare verdicts with");
  const ex = path.join(course, lessons[2]);
  const answer = path.join(course, lessons[2].replace(/\.exercise\.json$/, ".asm"));
  const page = await hostPage(ctx, `#src=${packed(fs.readFileSync(answer, "utf8"))}&run=0`,
                              [{tamrel: "check", exercise: fs.readFileSync(ex, "utf8"), id: "c"}]);
  await answered(page, "c");
  await sleep(200);
  const got = await page.evaluate(() => window.answers("c"));
  assert.equal(got.length, 1);
  assert.equal(got[0].tamrel, "checked");
  assert.deepEqual(got[0].results, nativeCheck(ex, answer));
  assert.ok(got[0].results.every((r) => r.pass));
  // No exercise given and none open: an error, answered.
  await page.evaluate(() => post({tamrel: "check", id: "none"}));
  await answered(page, "none");
  const none = await page.evaluate(() => window.answers("none"));
  assert.equal(none[0].results, null);
  assert.match(none[0].error, /no exercise/);
  await page.close();
});

test("a host reads and sets the source, assembles, and runs a source of its own", async (ctx) => {
  const page = await hostPage(ctx, `#com=${Buffer.from(hello).toString("base64url")}`,
                              [{tamrel: "source", id: "r0"}]);
  await answered(page, "r0");
  const text = "org 100h\nmov dx, m\nmov ah, 9\nint 21h\nint 20h\nm: db 'set$'\n";
  const got = await page.evaluate(async (text) => {
    const wait = async (id) => {
      for (let i = 0; i < 200 && !window.answers(id).length; ++i) await new Promise((r) => setTimeout(r, 25));
      return window.answers(id);
    };
    post({tamrel: "source", text, name: "mine.asm", id: "s"});
    post({tamrel: "source", text: null, id: "r"});
    post({tamrel: "assemble", text: "org 100h\nint 20h\n", id: "a"});
    post({tamrel: "assemble", text: "org 100h\nint 20h\nmov ax,\n", id: "e"});
    post({tamrel: "source", text: 12, id: "bad"});
    post({tamrel: "assemble", text: "x".repeat((1 << 20) + 1), id: "big"});
    const s = await wait("s"), r = await wait("r"), a = await wait("a"), e = await wait("e"), bad = await wait("bad");
    const big = await wait("big");
    post({tamrel: "run", id: "x"});
    const x = await wait("x");
    post({tamrel: "run", source: "org 100h\nmov dl, 'Q'\nmov ah, 2\nint 21h\nint 20h\n", input: "", id: "y"});
    const y = await wait("y");
    return {
      r0: window.answers("r0")[0].text.length > 0, s, r, bad, big: big.map((m) => m.error),
      a: {bytes: Array.from(a[0].bytes), errors: a[0].errors, map: Array.from(a[0].map)}, e: e[0].errors,
      x: [x.length, new TextDecoder().decode(x[0].output)], y: [y.length, new TextDecoder().decode(y[0].output)],
    };
  }, text);
  assert.ok(got.r0, "the link's program's source is read");
  for (const m of [got.s, got.r]) {
    assert.equal(m.length, 1);
    assert.equal(m[0].tamrel, "source");
    assert.equal(m[0].text, text);
    assert.equal(m[0].name, "mine.asm");
    assert.deepEqual(m[0].errors, []);
  }
  assert.match(got.bad[0].error, /not a string/);
  assert.deepEqual(got.big, ["the source is over 1 MiB"]);
  assert.deepEqual(got.a.bytes, [0xcd, 0x20]);
  assert.deepEqual(got.a.errors, []);
  assert.equal(got.e[0].line, 3);
  assert.equal(got.e[0].severity, "error");
  assert.deepEqual(got.a.map, [2, 2]);
  assert.equal(got.x[0], 1);
  assert.match(got.x[1], /^set/);
  assert.equal(got.y[0], 1);
  assert.match(got.y[1], /^Q/);
  await page.close();
});

test("a host's ended names the end as a test does", async (ctx) => {
  const page = await hostPage(ctx, "");
  await page.waitForFunction(() => window.got.some((m) => m.tamrel === "ready"));
  const runs = [["org 100h\nint 20h\n", "terminated"], ["org 100h\nint3\n", "breakpoint"],
                ["org 100h\njmp short $\n", "endless"], ["org 100h\nnop\n", "image-end"],
                ["org 100h\ndb 0fh, 0ffh\n", "illegal"]];
  const got = await page.evaluate(async (runs) => {
    const ends = [];
    for (const [i, [source]] of runs.entries()) {
      post({tamrel: "run", source, input: "", id: i});
      for (let k = 0; k < 200 && !window.answers(i).length; ++k) await new Promise((r) => setTimeout(r, 25));
      ends.push(window.answers(i).map((m) => m.end).join(","));
    }
    // An endless writer under an output limit, and a limit that is no count.
    const wait = async (id) => {
      for (let k = 0; k < 200 && !window.answers(id).length; ++k) await new Promise((r) => setTimeout(r, 25));
      return window.answers(id).map((m) => `${m.end}:${m.output.length}:${m.how}`);
    };
    post({tamrel: "run", source: "org 100h\nmov dl, 'x'\nmov ah, 2\nint 21h\njmp short 100h\n", input: "", limit: {output: 1000}, id: "l"});
    post({tamrel: "run", limit: {output: -1}, id: "b"});
    return [ends, await wait("l"), await wait("b")];
  }, runs);
  assert.deepEqual(got[0], runs.map((r) => r[1]));
  assert.deepEqual(got[1], ["limit:1000:stopped at the host's limit of 1000 bytes of output"]);
  assert.deepEqual(got[2], ["undefined:0:the host's limit.output is not a count of bytes: nothing was run"]);
  await page.close();
});

// Opens hash in page (a fresh load) and waits until the editor holds a text.
async function openEx(page, base, hash) {
  await page.goto("about:blank");
  await page.goto(base + hash);
  await page.waitForFunction(() => window.tamrel && window.tamrel.source() !== "");
}

test("an exercise link opens its text, starter, Check and Reset, and keeps the student's work", async (ctx) => {
  const l1 = path.join(course, lessons[0]);
  const ex = JSON.parse(fs.readFileSync(l1, "utf8"));
  // A text with HTML in it is shown as text.
  ex.text += "\n\n<img src=x onerror=\"window.owned = 1\"> and **strong** _em_\n\n1. one\n2. two";
  const text = JSON.stringify(ex);
  const hash = `#ex=${packed(text)}`;
  const page = await ctx.b.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  page.on("dialog", (d) => d.accept());
  await openEx(page, ctx.base, hash);
  const shown = await page.evaluate(() => ({
    hidden: document.getElementById("exercise").hidden,
    title: document.getElementById("ex-title").textContent,
    codes: [...document.querySelectorAll("#ex-text code")].map((c) => c.textContent),
    items: document.querySelectorAll("#ex-text li").length,
    ols: document.querySelectorAll("#ex-text ol li").length,
    strong: [...document.querySelectorAll("#ex-text strong, #ex-text em")].map((c) => c.textContent),
    img: document.querySelectorAll("#ex-text img").length,
    raw: document.getElementById("ex-text").textContent.includes("<img src=x"),
    owned: window.owned,
    state: window.tamrel.state(),
    source: window.tamrel.source(),
  }));
  assert.equal(shown.hidden, false);
  assert.equal(shown.title, ex.title);
  assert.ok(shown.codes.includes("org 100h") && shown.codes.includes("int 21h"), shown.codes.join("|"));
  assert.equal(shown.items, 5);
  assert.equal(shown.ols, 2);
  assert.deepEqual(shown.strong.slice(-2), ["strong", "em"]);
  assert.equal(shown.img, 0);
  assert.ok(shown.raw);
  assert.equal(shown.owned, undefined);
  assert.equal(shown.state, "idle", "an exercise runs nothing as it opens");
  assert.equal(shown.source, ex.starter);
  // Check on the starter: each test failed, with both sides shown and the difference marked.
  const verdicts = async () => {
    await page.click("#ex-check");
    await page.waitForFunction(() => document.querySelectorAll("#ex-results > ul > li").length > 0);
    return page.evaluate(() => [...document.querySelectorAll("#ex-results > ul > li")].map((li) => ({
      cls: li.className, text: li.textContent, marks: li.querySelectorAll("mark").length,
      sides: [...li.querySelectorAll("figcaption")].map((f) => f.textContent),
    })));
  };
  const starterOut = await verdicts();
  assert.equal(starterOut.length, ex.tests.length);
  assert.equal(starterOut[0].cls, "fail");
  assert.deepEqual(starterOut[0].sides, ["expected", "received"]);
  assert.equal(starterOut[0].marks, 2);
  // The model answer passes; it is kept across a reload and a second opening of the link.
  const model = fs.readFileSync(path.join(course, lessons[0].replace(/\.exercise\.json$/, ".asm")), "utf8");
  await page.evaluate((t) => window.tamrel.source(t), model);
  const passed = await verdicts();
  assert.ok(passed.every((v) => v.cls === "pass"), JSON.stringify(passed));
  await page.reload();
  await page.waitForFunction(() => window.tamrel && window.tamrel.source() !== "");
  assert.equal(await page.evaluate(() => window.tamrel.source()), model);
  await openEx(page, ctx.base, hash);
  assert.equal(await page.evaluate(() => window.tamrel.source()), model);
  // Another exercise has a slot of its own.
  const other = {...ex, title: "another"};
  await openEx(page, ctx.base, `#ex=${packed(JSON.stringify(other))}`);
  assert.equal(await page.evaluate(() => window.tamrel.source()), ex.starter);
  // Copy link gives the exercise.
  await openEx(page, ctx.base, hash);
  await page.click("#copy");
  const link = await page.$eval("#link", (e) => e.value);
  const got = zlib.inflateRawSync(Buffer.from(new URL(link).hash.replace(/^#ex=/, ""), "base64url")).toString();
  assert.equal(got, text);
  // window.tamrel.check() checks the open exercise.
  const api = await page.evaluate(() => window.tamrel.check());
  assert.ok(api.every((r) => r.pass));
  // Check and Reset are named buttons, reached by Tab, big enough to tap.
  const sizes = await page.evaluate(() => ["ex-check", "ex-reset"].map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return [r.width, r.height];
  }));
  for (const [w, h] of sizes) assert.ok(w >= 44 && h >= 44, `${w}x${h}`);
  await page.focus("#page");  // the header's last control; the exercise comes next
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "ex-check", "Tab reaches Check");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "ex-reset");
  // Reset (confirmed) puts the starter back, also after a reload.
  await page.keyboard.press("Enter");
  await page.waitForFunction((s) => window.tamrel.source() === s, {}, ex.starter);
  await page.reload();
  await page.waitForFunction(() => window.tamrel && window.tamrel.source() !== "");
  assert.equal(await page.evaluate(() => window.tamrel.source()), ex.starter);
  // A bad exercise link opens nothing, and says why.
  await openEx(page, ctx.base, "#ex=AAAA");
  assert.match(await page.$eval("#status", (e) => e.textContent), /exercise \(ex=\) cannot be read/);
  assert.equal(await page.evaluate(() => document.getElementById("exercise").hidden), true);
  await page.close();
});

// The exercise a Copy link gives, as JSON.
async function copiedExercise(page) {
  await page.focus("#copy");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => /#ex=/.test(document.getElementById("link").value));
  const link = await page.$eval("#link", (e) => e.value);
  return JSON.parse(zlib.inflateRawSync(Buffer.from(new URL(link).hash.replace(/^#ex=/, "").replace(/&.*$/, ""), "base64url")).toString());
}

// tamrel-check's lines on source for exercise (an object), and its status.
function nativeLines(exercise, source) {
  const dir = fs.mkdtempSync(path.join(require("os").tmpdir(), "tamrel-made-"));
  fs.writeFileSync(path.join(dir, "e.exercise.json"), JSON.stringify(exercise));
  fs.writeFileSync(path.join(dir, "p.asm"), source);
  const r = cp.spawnSync(where.check, ["e.exercise.json", "p.asm"], {cwd: dir, encoding: "utf8"});
  fs.rmSync(dir, {recursive: true});
  return {status: r.status, out: r.stdout};
}

test("the course's lessons open from the Lesson menu, by keys", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => document.getElementById("lessons").options.length > 1);
  const list = JSON.parse(fs.readFileSync(path.join(where.page, "course/course.json"), "utf8"));
  assert.deepEqual(list.map((l) => l.file), lessons);
  const options = await page.$$eval("#lessons option", (os) => os.map((o) => o.textContent));
  assert.deepEqual(options.slice(1), lessons.map((l) => JSON.parse(fs.readFileSync(path.join(course, l), "utf8")).title));
  // Down once: lesson 1; three more times at once: the last one chosen wins.
  await page.focus("#lessons");
  for (const [i, downs] of [[0, 1], [3, 3]]) {
    const ex = JSON.parse(fs.readFileSync(path.join(course, lessons[i]), "utf8"));
    const t0 = Date.now();
    for (let k = 0; k < downs; ++k) await page.keyboard.press("ArrowDown");
    await page.waitForFunction((t, s) => document.getElementById("ex-title").textContent === t && window.tamrel.source() === s,
                               {}, ex.title, ex.starter);
    if (i === 0) console.log(`  the menu to lesson 1 shown: ${Date.now() - t0} ms`);
    assert.equal(await page.evaluate(() => document.getElementById("exercise").hidden), false);
  }
  await sleep(300);
  assert.equal(await page.$eval("#ex-title", (e) => e.textContent), JSON.parse(fs.readFileSync(path.join(course, lessons[3]), "utf8")).title);
  // The menu is a named control, and Make a test of this run comes next by Tab.
  assert.equal(await page.$eval("#lessons", (e) => e.closest("label").textContent.trim().startsWith("Lesson")), true);
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "ex-make");
  await page.close();
});

// The Lesson menu shows the open exercise's lesson, however it opened (the
// menu, a #lesson= link, an #ex= link of the lesson's file), and the
// Example list goes to none; "—" for an exercise of no lesson, and "—"
// again once another program opens (each way in turn).
const helloAsm = example("hello.asm").toString();
const others = [
  {name: "an Example", open: (page) => page.select("#examples", "hello.com"), source: helloAsm},
  {name: "Open…", open: async (page) => (await page.$("#file")).uploadFile(path.join(where.root, "examples/hello.asm")),
   source: helloAsm},
  {name: "a dropped file", source: helloAsm, open: (page) => page.evaluate((text) => {
    const dt = new DataTransfer();
    dt.items.add(new File([text], "hello.asm", {type: "text/plain"}));
    for (const type of ["dragenter", "dragover", "drop"])
      document.getElementById("term").dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true, dataTransfer: dt}));
  }, helloAsm)},
  {name: "a link", source: "org 100h\nint 20h\n",
   open: (page) => page.evaluate((h) => (location.hash = h), `#src=${packed("org 100h\nint 20h\n")}&run=0`)},
];
const ways = [
  {name: "the menu", open: (page, file) => page.select("#lessons", file)},
  {name: "a #lesson= link", open: (page, file) => page.evaluate((n) => (location.hash = `lesson=${n}`), Number(/^\d+/.exec(file)[0]))},
  {name: "an #ex= link", open: (page, file) => page.evaluate((h) => (location.hash = h),
                                                              `ex=${packed(fs.readFileSync(path.join(course, file)))}`)},
];

test("the Lesson menu shows the open lesson, and none once another program opens", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => document.getElementById("lessons").options.length > 1);
  const menus = () => page.evaluate(() => [document.getElementById("lessons").value, document.getElementById("examples").value]);
  const shown = (ex) => page.waitForFunction((t, s) => document.getElementById("ex-title").textContent === t && window.tamrel.source() === s,
                                             {}, ex.title, ex.starter);
  assert.deepEqual(await menus(), ["", ""]);
  for (const [k, other] of others.entries()) {
    const way = ways[k % ways.length], file = lessons[(2 * k + 1) % lessons.length];
    await way.open(page, file);
    await shown(JSON.parse(fs.readFileSync(path.join(course, file), "utf8")));
    await page.waitForFunction((f) => document.getElementById("lessons").value === f, {timeout: 5000}, file)
      .catch(async () => assert.fail(`${file} by ${way.name}: the menu shows ${JSON.stringify(await menus())}`));
    assert.deepEqual(await menus(), [file, ""], `${file} by ${way.name}`);
    await other.open(page);
    await page.waitForFunction((s) => window.tamrel.source() === s, {}, other.source);
    assert.deepEqual((await menus())[0], "", `${other.name} after ${file}`);
  }
  // An exercise that is no lesson's (a lesson's with its title changed).
  const ex = JSON.parse(fs.readFileSync(path.join(course, lessons[0]), "utf8"));
  await ways[0].open(page, lessons[0]);
  await shown(ex);
  ex.title = "Not the course's";
  await page.evaluate((h) => (location.hash = h), `ex=${packed(JSON.stringify(ex))}`);
  await shown(ex);
  assert.deepEqual(await menus(), ["", ""]);
  await page.close();
});

// The first visit to the page (no link, nothing kept) opens lesson 1 as
// its link does, and a reload keeps it; the lesson's number is the one
// the editor's #lesson= links and the menu share; hello stays an Example
// away; a later visit from the page's plain address shows the banner.
test("a first visit opens lesson 1, a reload keeps it, a later visit shows the banner", async (ctx) => {
  const list = JSON.parse(fs.readFileSync(path.join(where.page, "course/course.json"), "utf8"));
  assert.deepEqual(list.map((l) => l.lesson), lessons.map((f) => Number(/^\d+/.exec(f)[0])));
  const first = JSON.parse(fs.readFileSync(path.join(course, lessons[0]), "utf8"));
  const shown = (page, ex) => page.waitForFunction((t, s) => document.getElementById("ex-title").textContent === t &&
                                                           window.tamrel.source() === s, {}, ex.title, ex.starter);
  // At a laptop's size and a phone's, the layout's shifts summed from the
  // first paint on: the lesson's pane and the menus come without moving
  // what is shown (the pane holds its place from the start).
  let page = null;
  for (const size of [{width: 1366, height: 768}, {width: 1024, height: 768}, {width: 390, height: 844, isMobile: true, hasTouch: true}]) {
    if (page) await page.close();
    page = await ctx.b.newPage();
    await page.setViewport(size);
    const cdp = await page.createCDPSession();
    await cdp.send("Storage.clearDataForOrigin", {origin: new URL(ctx.base).origin, storageTypes: "local_storage"});
    await cdp.detach();
    await page.evaluateOnNewDocument(() => {
      window.shift = 0;
      new PerformanceObserver((l) => l.getEntries().forEach((e) => (window.shift += e.value))).observe({type: "layout-shift", buffered: true});
    });
    await open(ctx.b, ctx.base, "", ctx.foreign, page, {first: true});
    await shown(page, first);
    const ms = await page.evaluate(() => performance.now());  // from the navigation's start
    await page.waitForFunction(() => document.getElementById("lessons").options.length > 1 && document.querySelector(".cm-content"));
    await sleep(300);
    const shift = await page.evaluate(() => window.shift);
    console.log(`  a first visit to lesson 1 shown at ${size.width}x${size.height}: ${Math.round(ms)} ms from the navigation; layout shift ${shift.toFixed(4)}`);
    assert.ok(shift <= 0.01, `layout shift ${shift} at ${size.width}`);
    assert.match(await page.evaluate(() => location.hash), /^#ex=/);
    assert.equal(await page.evaluate(() => window.tamrel.state()), "idle", "the lesson waits for Check or Run");
    await page.waitForFunction((f) => document.getElementById("lessons").value === f, {timeout: 5000}, lessons[0]);
  }
  await page.reload();
  await shown(page, first);
  await page.waitForFunction((f) => document.getElementById("lessons").value === f, {timeout: 5000}, lessons[0]);
  await page.select("#examples", "hello.com");
  await page.waitForFunction((t) => window.tamrel.source() === t, {}, example("hello.asm").toString());
  assert.equal(await page.$eval("#lessons", (e) => e.value), "");
  await page.close();
  // A later visit in the same browser, from the page's plain address.
  const again = await ctx.b.newPage();
  await again.goto(ctx.base);
  await again.waitForFunction(() => window.tamrel && window.tamrel.state() !== "idle");
  await again.waitForFunction(() => window.tamrel.state() === "ended");
  assert.equal(await again.evaluate(() => document.getElementById("exercise").hidden), true);
  await screenHas(again, "the tamrel authors");  // the banner's second line
  assert.equal(await again.evaluate(() => location.hash), "");
  await again.close();
});

test("Make a test of this run adds the run's output and end as a test, to the open exercise or a new one", async (ctx) => {
  if (!where.check) return ctx.skipped.push("no native tamrel-check (TAMREL_NATIVE_CHECK) to compare verdicts with");
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  // No exercise open: a new one, with the Input's keys.
  const echo2 = "org 100h\nmov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\nmov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\nint 20h\n";
  await page.evaluate((t) => window.tamrel.source(t), echo2);
  await page.evaluate(() => (document.getElementById("inputbox").open = true));
  await page.focus("#input");
  await page.keyboard.type("ab");
  await page.focus("#ex-make");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => /test 1 made: ended terminated, 2 bytes written/.test(document.getElementById("status").textContent));
  assert.equal(await page.evaluate(() => window.tamrel.source()), echo2, "the source stays in the editor");
  const one = await copiedExercise(page);
  assert.deepEqual(one.tests, [{name: "test 1", input: "ab", output: "ab", end: "terminated"}]);
  assert.equal(nativeLines(one, echo2).status, 0);
  // The page's Check passes it too.
  await page.focus("#ex-check");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => /1 of 1 tests passed/.test(document.getElementById("status").textContent));
  // A second test, of a run that waits for a key past its input, then one that floods.
  await page.evaluate(() => { document.getElementById("input").value = "a"; document.getElementById("input").dispatchEvent(new Event("input")); });
  await page.focus("#ex-make");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => /test 2 made: ended input-ended/.test(document.getElementById("status").textContent));
  const flood = "org 100h\nl: mov dl, 'x'\nmov ah, 2\nint 21h\njmp short l\n";
  await page.evaluate((t) => window.tamrel.source(t), flood);
  await page.focus("#ex-make");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => /test 3 made: ended limit, 4,097 bytes written/.test(document.getElementById("status").textContent));
  const three = await copiedExercise(page);
  assert.deepEqual(three.tests.map((t) => [t.name, t.input, t.end, t.output.length, t.limit]),
                   [["test 1", "ab", "terminated", 2, undefined], ["test 2", "a", "input-ended", 1, undefined],
                    ["test 3", "a", "limit", 4096, {output: 4096}]]);
  // tamrel-check agrees with each test on the source it was made of.
  for (const [i, source] of [[0, echo2], [1, echo2], [2, flood]]) {
    const r = nativeLines({tests: [three.tests[i]]}, source);
    assert.equal(r.status, 0, r.out);
  }
  // An open lesson gets the test added to its own.
  const l2 = JSON.parse(fs.readFileSync(path.join(course, lessons[1]), "utf8"));
  await page.select("#lessons", lessons[1]);
  await page.waitForFunction((t) => document.getElementById("ex-title").textContent === t, {}, l2.title);
  const answer = fs.readFileSync(path.join(course, lessons[1].replace(/\.exercise\.json$/, ".asm")), "utf8");
  await page.evaluate((t) => window.tamrel.source(t), answer);
  await page.focus("#ex-make");
  await page.keyboard.press("Enter");
  await page.waitForFunction((n) => new RegExp(`test ${n} made`).test(document.getElementById("status").textContent), {}, l2.tests.length + 1);
  const more = await copiedExercise(page);
  assert.deepEqual(more.tests.slice(0, -1), l2.tests);
  assert.equal(more.title, l2.title);
  assert.equal(nativeLines(more, answer).status, 0);
  assert.equal(await page.evaluate(() => window.tamrel.source()), answer);
  await page.close();
});

runCases(where.page, cases, "the course's cases").finally(() => hostServer && hostServer.close());
