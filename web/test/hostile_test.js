// The page against hostile output, keyboards, links and hosts, in headless
// Chromium: escape sequences that cost in proportion to a count, the
// terminal's replies and modified keys, a program's hyperlink, loading
// during a run, the debugger's API at once after a debug run begins, the
// keyboard and screen readers, a host page on another origin, the link
// forms, file://, and the smaller promises. Bytes are compared with the
// native binary (TAMREL_NATIVE) where it is given.
"use strict";
const assert = require("assert");
const cp = require("child_process");
const crypto = require("crypto");
const fs = require("fs");
const http = require("http");
const path = require("path");
const {open, runCases, where, example, download, nativeRun, loadRun, runUntilKey, echo, typeInto, scratch, hex, sleep} =
  require("./lib.js");


// A program that writes msg once and ends, or for ever.
const once = (msg) => Buffer.concat([Buffer.from([0xb4, 0x09, 0xba, 0x09, 0x01, 0xcd, 0x21, 0xcd, 0x20]), Buffer.from(msg + "$", "latin1")]);
const loop = (msg) => Buffer.concat([Buffer.from([0xb4, 0x09, 0xba, 0x09, 0x01, 0xcd, 0x21, 0xeb, 0xfc]), Buffer.from(msg + "$", "latin1")]);
// Writes msg, then shows every key (keyecho.com) until one whose code is 00h.
const echoAfter = (msg) => Buffer.concat([Buffer.from([0xb4, 0x09, 0xba, 0x17, 0x01, 0xcd, 0x21]), example("keyecho.com"),
                                          Buffer.from(msg + "$", "latin1")]);


// What the native binary writes for com with a terminal (a pty) as its
// keys, which sends each of bursts (hex) as one piece.
function nativeTty(com, bursts) {
  if (!where.native) return null;
  const dir = scratch("native");
  fs.writeFileSync(path.join(dir, "p.com"), com);
  const py = `
import os, pty, subprocess, sys, time
m, s = pty.openpty()
with open("out", "wb") as out:
    p = subprocess.Popen([sys.argv[1], "p.com"], stdin=s, stdout=out, stderr=subprocess.DEVNULL)
    time.sleep(0.3)
    for b in sys.argv[2:]:
        os.write(m, bytes.fromhex(b))
        time.sleep(0.15)
    try:
        p.wait(timeout=5)
    except subprocess.TimeoutExpired:
        p.kill()
`;
  cp.execFileSync("python3", ["-c", py, where.native, ...bursts], {cwd: dir});
  const out = fs.readFileSync(path.join(dir, "out"));
  fs.rmSync(dir, {recursive: true});
  return out;
}

// Runs com for ms while counting the page's frames: the longest gap
// between two, and how much the JS heap grew.
async function frameGaps(page, com, ms) {
  return page.evaluate(async (bytes, ms) => {
    const heap = () => (performance.memory ? performance.memory.usedJSHeapSize : 0);
    const h0 = heap();
    window.tamrel.load(new Uint8Array(bytes), "costly.com");
    window.tamrel.run({});
    let last = performance.now(), gap = 0, peak = 0;
    const t0 = last;
    await new Promise((done) => {
      const frame = () => {
        const now = performance.now();
        gap = Math.max(gap, now - last);
        last = now;
        peak = Math.max(peak, heap());
        if (now - t0 < ms) requestAnimationFrame(frame);
        else done();
      };
      requestAnimationFrame(frame);
    });
    window.tamrel.stop();
    return {gap, grew: (peak - h0) / 1e6, count: window.tamrel.count()};
  }, Array.from(com), ms);
}

const cases = [];
const test = (name, fn) => cases.push({name, fn});
const big = "2000000000";

// Sequences whose cost in a terminal grows with a count; the hang
// detector's bound is generous (a loaded machine): it is no speed figure.
const costly = [
  `A\x1b[${big}b`, `\x1b[${big}@`, `\x1b[${big}P`, `\x1b[${big}L`, `\x1b[${big}M`, `\x1b[${big}X`, `\x1b[${big}S`,
  `\x1b[${big}T`, `\x1b[${big}I`, `\x1b[${big}Z`, `\x1b[1;${big}r\x1b[${big}L\x1b[r`, "\x1bH\x1b[3g", "\x1b#8",
  "\x1b[?1049h\x1b[?1049l", `\x1b[${big} @`, `\x1b[${big} A`, `\x1b[${big}'}`, `\x1b[${big}'~`, "\x1b[?2026h",
  `\x1b[${"9".repeat(3000)}b`, `\x1b[${"1;".repeat(2000)}m`, "\x1bc",
];

test("frames go on under costly sequences", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const runs = [["REP", loop(`A\x1b[${big}b`)], ["all of them", loop(costly.join(""))],
                ["an endless OSC string", loop("\x1b]0;" + "t".repeat(8000))]];
  for (const [what, com] of runs) {
    const r = await frameGaps(page, com, 1500);
    assert.ok(r.count > 1e5, `${what}: only ${r.count} bytes written`);
    assert.ok(r.gap < 400, `${what}: a gap of ${r.gap.toFixed(0)} ms between frames`);
    assert.ok(r.grew < 200, `${what}: the heap grew by ${r.grew.toFixed(0)} MB`);
  }
  // One REP of two thousand million: the screen a screenful of it shows.
  const com = once(`A\x1b[${big}b`);
  const r = await loadRun(page, com, "rep.com", null);
  const native = nativeRun(com, "");
  if (native) assert.equal(hex(r.output), hex(native));
  await page.waitForFunction(() => window.tamrel.drawn() && window.tamrel.screen()[23].includes("Program"), {timeout: 5000});
  const lines = await page.evaluate(() => window.tamrel.screen());
  assert.deepEqual(lines.slice(0, 22), new Array(22).fill("A".repeat(80)));
  assert.equal(lines[22], "A");  // 2,000,000,001 is 1 more than a multiple of 80
  await page.close();
});

// Save output at the 64 MiB mark, for writers of several sizes.
test("Save output at the 64 MiB mark", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const writers = [["wave.com", example("wave.com")], ["seven.com", loop("abcdef\n")], ["one.com", loop("x")],
                   ["large.com", loop("0123456789abcdef".repeat(300) + "\n")]];
  for (const [name, com] of writers) {
    await page.evaluate((bytes, name) => {
      window.tamrel.load(new Uint8Array(bytes), name);
      window.tamrel.run({});
    }, Array.from(com), name);
    await page.waitForFunction(() => window.tamrel.count() > (65 << 20), {timeout: 60000, polling: 50});
    await page.evaluate(() => window.tamrel.stop());
    const saved = name === "wave.com" ? await download(page, "#save", "wave.out") : null;
    const got = await page.evaluate(async () => {
      const out = window.tamrel.output();
      const d = await crypto.subtle.digest("SHA-256", out);
      return {n: out.length, sha: Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, "0")).join("")};
    });
    assert.equal(got.n, 64 << 20, name);
    if (saved) assert.equal(crypto.createHash("sha256").update(saved).digest("hex"), got.sha, `${name}: the saved file`);
    const native = nativeRun(com, "", {max: 64 << 20});
    if (native) assert.equal(got.sha, crypto.createHash("sha256").update(native).digest("hex"), `${name}: not native's bytes`);
    else ctx.skipped.push(`${name}'s 64 MiB against native: no TAMREL_NATIVE`);
  }
  await page.close();
});

async function chord(page, mods, key) {
  for (const m of mods) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of [...mods].reverse()) await page.keyboard.up(m);
}

test("replies and modified keys reach no program", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  // Asks for the replies a terminal gives (those whose request has a "$",
  // which ends a 09h string, are left to the filter's own cases), turns
  // on mouse, focus and paste reports, then echoes keys until a 00h.
  const asks = "\x1b[6n\x1b[c\x1b[5n\x1b[>c\x1b[=c\x1b[?6n\x1b[18t\x1b]11;?\x07\x1bP+q544e\x1b\\\x1bZ" +
               "\x1b[?1000h\x1b[?1003h\x1b[?1006h\x1b[?1004h\x1b[?2004hready\r\n";
  const com = echoAfter(asks);
  await page.evaluate((bytes) => {
    window.tamrel.load(new Uint8Array(bytes), "asks.com");
    window.run = window.tamrel.run({});
  }, Array.from(com));
  await page.waitForFunction(() => window.tamrel.state() === "key");
  await typeInto(page);
  await page.mouse.click(30, 30);  // a mouse report, were they on
  await typeInto(page);
  await page.keyboard.press("a");
  await chord(page, ["Shift"], "ArrowUp");
  await chord(page, ["Control"], "ArrowLeft");
  await chord(page, ["Shift"], "F1");
  await chord(page, ["Control"], "Home");
  await chord(page, ["Alt", "Shift"], "ArrowRight");
  await page.evaluate(() => document.activeElement.blur());  // a focus report, were they on
  await typeInto(page);
  await page.keyboard.press("b");
  await page.evaluate(() => window.tamrel._xterm.paste("xy"));  // bracketed, were that on
  await page.keyboard.press("ArrowUp");  // its 00h ends the run
  const r = await page.evaluate(async () => {
    const r = await window.run;
    return {how: r.how, output: Array.from(r.output)};
  });
  // keyecho writes back the keys' codes but the ending 00h: a, b, x, y
  const mine = Buffer.concat([Buffer.from(asks, "latin1"), Buffer.from("abxy"), Buffer.from("\nProgram terminated normally\n")]);
  assert.equal(r.how, "Program terminated normally");
  assert.equal(JSON.stringify(Buffer.from(r.output).toString("latin1")), JSON.stringify(mine.toString("latin1")));
  // The same keys, and the replies a terminal gives, from a pty natively.
  const bursts = ["61", "1b5b313b3241", "1b5b313b3544", "1b5b313b3250", "1b5b313b3548", "1b5b313b3443", "1b5b313b3152",
                  "1b5b3f313b3263", "1b5b3c303b31303b354d", "1b5b49", "1b5b4f", "62", "1b5b3230307e7879" + "1b5b3230317e",
                  "1b5b41"];
  const native = nativeTty(com, bursts);
  if (native) assert.equal(hex(r.output), hex(native), "native through a pty");
  else ctx.skipped.push("the keys against native through a pty: no TAMREL_NATIVE");
  await page.close();
});

test("a program's hyperlink opens nothing", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const opened = [];
  ctx.b.on("targetcreated", (t) => t.type() === "page" && opened.push(t.url()));
  page.on("dialog", (d) => {
    opened.push(`dialog: ${d.message()}`);
    d.accept();
  });
  const com = once("\x1b]8;;https://example.com/\x1b\\click me\x1b]8;;\x1b\\ and more");
  const r = await loadRun(page, com, "link.com", null);
  const native = nativeRun(com, "");
  if (native) assert.equal(hex(r.output), hex(native));
  await page.waitForFunction(() => window.tamrel.screen()[0] === "click me and more", {timeout: 5000});
  const box = await page.$eval(".xterm-screen", (e) => {
    const b = e.getBoundingClientRect();
    return {x: b.x, y: b.y, w: b.width / 80, h: b.height / 25};
  });
  const before = page.url();
  for (const col of [1, 4, 7]) {
    await page.mouse.move(box.x + box.w * (col + 0.5), box.y + box.h * 0.5);
    await sleep(100);
    await page.mouse.click(box.x + box.w * (col + 0.5), box.y + box.h * 0.5);
  }
  await sleep(500);
  assert.deepEqual(opened, []);
  assert.equal(page.url(), before);
  assert.equal(await page.$$eval(".xterm-link, a[href^='https://example.com']", (l) => l.length), 0);
  await page.close();
});

test("loading a program ends the run", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.evaluate((bytes) => {
    window.tamrel.load(new Uint8Array(bytes), "wave.com");
    window.done = window.tamrel.run({});
  }, Array.from(example("wave.com")));
  await sleep(500);
  const r = await page.evaluate(async (bytes) => {
    window.tamrel.load(new Uint8Array(bytes), "hello.com");
    const state = window.tamrel.state();
    const how = (await window.done).how;
    return {state, how, status: document.getElementById("status").textContent};
  }, Array.from(example("hello.com")));
  assert.deepEqual(r, {state: "ended", how: "stopped", status: "hello.com: 15 bytes"});
  const saved = await download(page, "#save", "wave.out");  // the run's own name
  assert.ok(saved.length > 0);
  // The Example list does the same.
  await page.evaluate((bytes) => {
    window.tamrel.load(new Uint8Array(bytes), "wave.com");
    window.tamrel.run({});
  }, Array.from(example("wave.com")));
  await page.waitForFunction(() => document.getElementById("examples").options.length > 2);
  await page.select("#examples", "hello.com");
  await page.waitForFunction(() => window.tamrel.state() === "ended" &&
                             document.getElementById("status").textContent.startsWith("hello.com: "));
  await page.close();
});

test("the debugger's API waits for its first stop", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const r = await page.evaluate(async (bytes) => {
    window.tamrel.load(new Uint8Array(bytes), "hello.com");
    window.tamrel.run({debug: true});
    const line = await window.tamrel.step();
    const regs = window.tamrel.regs();
    const stop = await window.tamrel.cont();
    return {line, ax: regs.ax, why: stop && stop.why, history: window.tamrel.history()};
  }, Array.from(example("hello.com")));
  assert.ok(r.line && r.line.startsWith("0000"), `step() gave ${r.line}`);
  assert.equal(r.history[0], r.line);
  assert.equal(r.ax, 0x0900);  // after MOV AH, 09h
  assert.equal(r.why, "end");
  await page.close();
});

test("the keyboard: Tab reaches every control, Shift+Tab leaves the terminal", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended");
  await page.evaluate(() => {
    document.getElementById("inputbox").open = true;
    document.activeElement.blur();
  });
  const reached = new Set();
  for (let i = 0; i < 60; ++i) {
    await page.keyboard.press("Tab");
    const id = await page.evaluate(() => {
      const a = document.activeElement;
      return a.id || a.dataset.key || (a.classList.contains("xterm-helper-textarea") ? "term" : a.tagName.toLowerCase());
    });
    reached.add(id);
    if (id === "term") await chord(page, ["Shift"], "Tab");  // out again, or Tab would stay in it
  }
  for (const id of ["examples", "open", "run", "debug", "copy", "page", "term", "Escape", "F10", "ctrl", "input",
                    "openinput"])
    assert.ok(reached.has(id), `${id} not reached by Tab: ${[...reached].join(" ")}`);
  // Shift+Tab leaves the terminal; Tab in it is the program's key.
  await runUntilKey(page, echo, "echo.com");
  await typeInto(page);
  await page.keyboard.press("Tab");
  await page.waitForFunction(() => window.tamrel.count() === 1);
  assert.equal(hex(await page.evaluate(() => Array.from(window.tamrel.output()))), "09");
  await chord(page, ["Shift"], "Tab");
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains("xterm-helper-textarea")), false);
  await sleep(100);
  assert.equal(await page.evaluate(() => window.tamrel.count()), 1, "Shift+Tab gave the program a key");
  // Every control has a name; the file pickers are buttons.
  const tree = await page.accessibility.snapshot({interestingOnly: true});
  const nodes = [];
  const walk = (n) => {
    nodes.push(n);
    for (const c of n.children || []) walk(c);
  };
  walk(tree);
  for (const name of ["Open…", "Input file…", "Run", "Stop", "Copy link", "Left", "Up"])
    assert.ok(nodes.some((n) => n.role === "button" && n.name === name), `no button named ${name}`);
  for (const n of nodes)
    if (["button", "combobox", "textbox", "checkbox"].includes(n.role)) assert.ok(n.name, `a ${n.role} with no name`);
  assert.match(await page.$eval("#keyhint", (e) => e.textContent), /Shift\+Tab/);
  await page.close();
});

test("screen readers hear the output and the status", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await loadRun(page, example("hello.com"), "hello.com", null);
  await page.waitForFunction(() => document.querySelector(".reader").textContent.includes("Hello"), {timeout: 5000});
  const r = await page.evaluate(() => ({
    live: document.querySelector(".reader").getAttribute("aria-live"),
    status: document.getElementById("status").getAttribute("aria-live"),
    text: document.querySelector(".reader").textContent,
  }));
  assert.equal(r.live, "polite");
  assert.equal(r.status, "polite");
  assert.match(r.text, /Program terminated normally/);
  // An endless line keeps what it says short.
  await frameGaps(page, loop("x"), 1200);
  assert.ok((await page.$eval(".reader", (e) => e.textContent.length)) <= 2000);
  await page.close();
});

test("a host page on another origin drives a run by messages", async (ctx) => {
  const host = http.createServer((req, res) => {
    res.writeHead(200, {"Content-Type": "text/html; charset=utf-8"});
    res.end(`<!doctype html><input id="box" autofocus><iframe id="f" width="900" height="600"></iframe>
<script>
window.got = [];
addEventListener("message", (e) => window.got.push(e.data));
document.getElementById("f").onload = () => (window.loaded = true);
document.getElementById("f").src = ${JSON.stringify(ctx.base)};
</script>`);
  });
  await new Promise((r) => host.listen(0, "127.0.0.1", r));
  const page = await ctx.b.newPage();
  page.on("pageerror", (e) => console.error("host page error:", e.message));
  await page.goto(`http://127.0.0.1:${host.address().port}/`);
  await page.waitForFunction(() => window.loaded);
  await sleep(1000);  // the frame's banner run
  const focus = () => page.evaluate(() => document.activeElement && document.activeElement.id);
  assert.equal(await focus(), "box", "the frame took the focus at load");
  const hello = example("hello.com");
  const r = await page.evaluate(async (bytes) => {
    const f = document.getElementById("f").contentWindow;
    let cross;
    try {
      void f.tamrel.state;
      cross = "reached";
    } catch (e) {
      cross = e.name;
    }
    window.got = [];
    f.postMessage({tamrel: "run", com: new Uint8Array(bytes), input: "", id: 7}, "*");
    for (let i = 0; i < 200 && !window.got.some((m) => m.tamrel === "ended"); ++i) await new Promise((r) => setTimeout(r, 25));
    const ended = window.got.find((m) => m.tamrel === "ended");
    return {cross, states: window.got.filter((m) => m.tamrel === "state").map((m) => `${m.state}:${m.id}`),
            how: ended && ended.how, id: ended && ended.id, output: ended ? Array.from(ended.output) : null};
  }, Array.from(hello));
  assert.equal(r.cross, "SecurityError");
  assert.deepEqual(r.states.slice(-2), ["running:7", "ended:7"]);
  assert.equal(r.how, "Program terminated normally");
  assert.equal(r.id, 7);
  const native = nativeRun(hello, "");
  assert.equal(hex(r.output), hex(native || example("hello.out")));
  assert.equal(await focus(), "box", "the frame took the focus at a run");
  // load, then run without com, then stop.
  const s = await page.evaluate(async (bytes) => {
    const f = document.getElementById("f").contentWindow;
    window.got = [];
    f.postMessage({tamrel: "load", com: new Uint8Array(bytes), name: "wave.com"}, "*");
    f.postMessage({tamrel: "run", id: "w"}, "*");
    await new Promise((r) => setTimeout(r, 300));
    f.postMessage({tamrel: "stop"}, "*");
    for (let i = 0; i < 200 && !window.got.some((m) => m.tamrel === "ended"); ++i) await new Promise((r) => setTimeout(r, 25));
    const ended = window.got.find((m) => m.tamrel === "ended");
    return {how: ended && ended.how, id: ended && ended.id, n: ended ? ended.output.length : 0};
  }, Array.from(example("wave.com")));
  assert.equal(s.how, "stopped");
  assert.equal(s.id, "w");
  assert.ok(s.n > 0);
  assert.equal(await focus(), "box");
  // A com or input that is no bytes (a string, an object as JSON gives it,
  // an array with a value that is no byte, a number) runs nothing: not the
  // program loaded before either.
  const odd = await page.evaluate(async () => {
    const f = document.getElementById("f").contentWindow;
    const out = [];
    for (const [m, id] of [[{com: "zSA"}, "s"], [{com: {0: 0xcd, 1: 0x20}}, "o"],
                          [{com: [0xcd, 0x20, 256]}, "a"], [{com: [0xcd, 0.5]}, "f"], [{input: 12345}, "n"]]) {
      window.got = [];
      f.postMessage({tamrel: "run", ...m, id}, "*");
      for (let i = 0; i < 80 && !window.got.some((x) => x.tamrel === "ended"); ++i) await new Promise((r) => setTimeout(r, 25));
      out.push(window.got.map((x) => `${x.tamrel}:${x.id}:${x.how || x.state}:${x.output ? x.output.length : ""}`));
    }
    return out;
  });
  for (const [i, what] of [[0, "com"], [1, "com"], [2, "com"], [3, "com"], [4, "input"]]) {
    assert.equal(odd[i].length, 1, odd[i].join(" "));
    assert.match(odd[i][0], new RegExp(`^ended:${"soafn"[i]}:the host's ${what} is not bytes .*: nothing was run:0$`), odd[i][0]);
  }
  await page.close();
  host.close();
});

test("the link forms", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  // Ordinary base64, with + / and =, gives the same bytes as base64url.
  const com = Buffer.concat([once("ok"), Buffer.from([0xfb, 0xef, 0xbe, 0xff, 0xff, 0xff, 0x01])]);
  const b64 = com.toString("base64");
  assert.match(b64, /\+.*\/.*=$/);
  for (const form of [b64, com.toString("base64url")]) {
    await page.goto("about:blank");
    await page.goto(`${ctx.base}#com=${form}`);
    await page.waitForFunction(() => window.tamrel && window.tamrel.state() === "ended");
    const out = await page.evaluate(() => Array.from(window.tamrel.output()));
    assert.equal(hex(out), hex(nativeRun(com, "") || Buffer.from("ok\nProgram terminated normally\n")));
    await page.click("#copy");
    assert.equal(new URL(await page.$eval("#link", (e) => e.value)).hash, `#com=${com.toString("base64url")}`);
  }
  // A bad in=, or an in= without com=: nothing loaded, nothing run, and why.
  const bad = [[`#com=${b64}&in=@@@`, /input \(in=\) is not base64/], ["#com=*", /program \(com=\) is not base64/],
               [`#in=${Buffer.from("x").toString("base64url")}`, /no program \(com=\)/]];
  for (const [hash, why] of bad) {
    await page.goto("about:blank");
    await page.goto(ctx.base + hash);
    await page.waitForFunction(() => window.tamrel && document.getElementById("status").textContent !== "loading…");
    await sleep(300);
    const r = await page.evaluate(() => ({state: window.tamrel.state(), status: document.getElementById("status").textContent}));
    assert.equal(r.state, "idle", hash);
    assert.match(r.status, why, hash);
    // The editor holds what it holds with no link: the last visit's source, or hello.
    await page.waitForFunction(() => window.tamrel.source() !== "", {timeout: 5000});
    const text = await page.evaluate(() => [window.tamrel.source(), localStorage.getItem("tamrel.source")]);
    if (text[1] !== null) assert.equal(text[0], text[1], hash);
    else assert.match(text[0], /^; Write a program here/, hash);
  }
  // Copy link on the banner page gives the editor's program: its source.
  await page.goto("about:blank");
  await page.goto(ctx.base);
  await page.waitForFunction(() => window.tamrel && window.tamrel.state() === "ended");
  await page.click("#copy");
  await page.waitForFunction(() => document.getElementById("link").value !== "");
  const link = await page.$eval("#link", (e) => e.value);
  assert.equal(link.replace(/#.*$/, ""), ctx.base);
  assert.match(new URL(link).hash, /^#src=[A-Za-z0-9_-]+$/);
  await page.close();
});

test("from file:// the page says it needs a web server", async (ctx) => {
  const page = await ctx.b.newPage();
  await page.goto(`file://${where.page}/index.html`);
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("web server"), {timeout: 5000});
  assert.match(await page.$eval("#status", (e) => e.textContent), /python3 -m http\.server/);
  await page.close();
});

test("the smaller promises", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const missing = [];
  page.on("response", (r) => r.status() >= 400 && missing.push(r.url()));
  // The code page redraws the screen from the output.
  await loadRun(page, once("\x82\xa0"), "kana.com", null);
  await page.waitForFunction(() => window.tamrel.screen()[0] === "あ");
  await page.select("#page", "cp437");
  await page.waitForFunction(() => window.tamrel.screen()[0] === "éá", {timeout: 5000});
  await page.select("#page", "cp932");
  // An example without an input asks for none.
  await page.waitForFunction(() => document.getElementById("examples").options.length > 2);
  await page.select("#examples", "hello.com");
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("hello.com"));
  // An input with CR LF line ends, edited, says it is now the text.
  await page.select("#examples", "filter.com");
  await page.waitForFunction(() => document.getElementById("input").value.length > 0);
  await page.type("#input", "!");
  assert.match(await page.$eval("#status", (e) => e.textContent), /the input is now the edited text/);
  await sleep(300);
  assert.deepEqual(missing, []);
  // Breakpoints take integers 0..FFFFh only.
  const errs = await page.evaluate(() => [-5, 70000, 2.5, NaN, "7", 0x10000].map((v) => {
    try {
      window.tamrel.breakpoints.add(v);
      return "added";
    } catch (e) {
      return e.name;
    }
  }));
  assert.deepEqual(errs, new Array(6).fill("RangeError"));
  // load() and run() take bytes (run's input a string too), nothing else.
  const types = await page.evaluate(() => [() => window.tamrel.load("abc"), () => window.tamrel.load(),
                                           () => window.tamrel.load({0: 0xcd}), () => window.tamrel.run({input: 5})].map((f) => {
    try {
      f();
      return "taken";
    } catch (e) {
      return e.name;
    }
  }));
  assert.deepEqual(types, new Array(4).fill("TypeError"));
  await page.evaluate(() => {
    window.tamrel.breakpoints.add(0xffff);
    window.tamrel.breakpoints.clear();
  });
  // The offset box's error goes after a valid entry.
  await page.evaluate((bytes) => {
    window.tamrel.load(new Uint8Array(bytes), "hello.com");
    return window.tamrel.run({debug: true}) && window.tamrel.step();
  }, Array.from(example("hello.com")));
  await page.type("#dbg-offset", "zz");
  await page.keyboard.press("Enter");
  assert.match(await page.$eval("#dbg-status", (e) => e.textContent), /hex digits/);
  await page.$eval("#dbg-offset", (e) => (e.value = ""));
  await page.type("#dbg-offset", "0005");
  await page.keyboard.press("Enter");
  assert.doesNotMatch(await page.$eval("#dbg-status", (e) => e.textContent), /hex digits/);
  // An empty image lists nothing.
  await page.evaluate(() => {
    window.tamrel.breakpoints.clear();
    window.tamrel.load(new Uint8Array(0), "empty.com");
    window.tamrel.run({debug: true});
  });
  await sleep(500);
  assert.deepEqual(await page.evaluate(() => window.tamrel.listing().lines), []);
  // tamrel's Japanese texts have a font of their own, when the build made one.
  if (fs.existsSync(path.join(where.page, "tamrel-ja.woff"))) {
    const faces = await page.evaluate(async () => (await document.fonts.load("16px tamrel-ja", "仮")).length);
    assert.equal(faces, 1, "the Japanese glyphs' font");
  } else {
    ctx.skipped.push("the Japanese glyphs' font: not built (fonts-vlgothic, python3-fonttools)");
  }
  // A light theme for a light desktop; the policy allows no foreign script.
  await page.emulateMediaFeatures([{name: "prefers-color-scheme", value: "light"}]);
  const light = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  assert.equal(light, "rgb(244, 244, 239)");
  const csp = await page.$eval("meta[http-equiv='Content-Security-Policy']", (e) => e.content);
  assert.match(csp, /script-src 'self' 'wasm-unsafe-eval'/);
  assert.doesNotMatch(csp, /unsafe-inline'[^;]*script|script-src[^;]*unsafe-inline/);
  await page.close();
});

runCases(where.page, cases, "the page's hostile-input tests");
