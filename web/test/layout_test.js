// The page's layout in headless Chromium, on a laptop's screen and on a
// phone's: one screen that never scrolls or jumps while a learner types
// an error, runs, opens Input, debugs, steps and answers a key read;
// controls big enough to tap; splits, text size and theme kept.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const {open, runCases, where, typeInto, firstStop, sleep} = require("./lib.js");

const cases = [];
const test = (name, fn) => cases.push({name, fn});

const laptop = {name: "1366x768", width: 1366, height: 768};
const tablet = {name: "1024x768", width: 1024, height: 768};
const phone = {name: "390x844", width: 390, height: 844, isMobile: true, hasTouch: true};

// A key read, its key written back, the end.
const keyRead = "org 100h\nmov ah, 8\nint 21h\nmov dl, al\nmov ah, 2\nint 21h\nint 20h\n";

// A first visit at size, with the page's layout shifts summed from its
// first paint on (window.shifts: each shift's value and what moved).
async function fresh(ctx, size) {
  const page = await ctx.b.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Storage.clearDataForOrigin", {origin: new URL(ctx.base).origin, storageTypes: "local_storage"});
  await cdp.detach();
  await page.setViewport(size);
  await page.evaluateOnNewDocument(() => {
    window.shifts = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        const moved = e.sources.map((s) => (s.node ? `${s.node.nodeName}#${s.node.id || ""}.${s.node.className || ""}` : "?"));
        window.shifts.push({value: e.value, moved});
      }
    }).observe({type: "layout-shift", buffered: true});
  });
  await open(ctx.b, ctx.base, "", ctx.foreign, page);
  await page.waitForFunction(() => window.tamrel.state() === "ended" && document.querySelector(".cm-content"));
  return page;
}

// Where things are: the document's scroll and overflow, the toolbar, the
// editor's width, the status bar, and the Step control when shown.
const look = (page) => page.evaluate(() => {
  const r = (sel) => {
    const e = document.querySelector(sel);
    if (!e) return null;
    const b = e.getBoundingClientRect();
    return {top: b.top, bottom: b.bottom, left: b.left, right: b.right, width: b.width, height: b.height};
  };
  const d = document.scrollingElement;
  return {
    scrollTop: d.scrollTop, overY: d.scrollHeight - innerHeight, overX: d.scrollWidth - innerWidth,
    toolbar: r(".toolbar"), editor: r("#editor"), bar: r(".statusbar"),
    step: document.getElementById("debugger").hidden ? null : r("#dbg-step"), vw: innerWidth, vh: innerHeight,
    panes: ["#source", "#machine", "#debugpane"].map(r), panesTop: document.getElementById("panes").scrollTop,
    // The toolbar's controls that are shown: none cut off at the window's edge.
    tools: [...document.querySelectorAll(".toolbar button, .toolbar .tool, .toolbar select")]
      .filter((e) => e.getClientRects().length && getComputedStyle(e).visibility !== "hidden")
      .map((e) => ({id: e.id || e.getAttribute("aria-label") || e.textContent.trim(), right: e.getBoundingClientRect().right})),
  };
});

function steady(at, first, what) {
  const inside = (b) => b && b.top >= 0 && b.left >= 0 && b.bottom <= at.vh + 0.5 && b.right <= at.vw + 0.5;
  assert.equal(at.scrollTop, 0, `${what}: the document scrolled`);
  assert.ok(at.overY <= 0 && at.overX <= 0, `${what}: the document overflows by ${at.overX}x${at.overY}`);
  assert.ok(inside(at.toolbar), `${what}: the toolbar left the window: ${JSON.stringify(at.toolbar)}`);
  const cut = at.tools.filter((t) => t.right > at.vw + 0.5);
  assert.deepEqual(cut, [], `${what}: toolbar controls cut off at the window's edge: ${JSON.stringify(cut)} of ${at.vw}`);
  assert.equal(at.editor.width, first.editor.width, `${what}: the editor's width changed`);
  assert.equal(at.editor.top, first.editor.top, `${what}: the editor moved`);
  assert.deepEqual(at.bar, first.bar, `${what}: the status bar moved or changed its size`);
  if (at.step) assert.ok(inside(at.step), `${what}: Step is out of the window: ${JSON.stringify(at.step)}`);
  // Wider than a phone, the editor, the terminal and the debugger are all
  // in the window, none scrolled out of it.
  if (at.vw > 760) {
    assert.equal(at.panesTop, 0, `${what}: the panes scrolled`);
    for (const p of at.panes) assert.ok(inside(p) && p.height > 100, `${what}: a pane out of the window: ${JSON.stringify(p)}`);
  }
}

const status = (page) => page.$eval("#status", (e) => e.textContent);
const shown = (page, sel) => page.$eval(sel, (e) => e.getBoundingClientRect().width > 0 && e.checkVisibility({visibilityProperty: true}));

async function press(page, key, mods = []) {
  for (const m of mods) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of mods.reverse()) await page.keyboard.up(m);
}

async function tap(page, sel, size) {
  if (size.hasTouch) await page.tap(sel);
  else await page.click(sel);
}

// A learner's session, at each size: nothing scrolls, overflows, moves or
// changes the editor's width, and the layout shifts add up to at most 0.01.
for (const size of [laptop, tablet, phone]) {
  test(`one screen that never jumps at ${size.name}`, async (ctx) => {
    const page = await fresh(ctx, size);
    await sleep(300);
    const first = await look(page);
    const check = async (what) => steady(await look(page), first, what);
    await check("after load");
    // An error typed at the end of the source, marked.
    await tap(page, ".cm-content", size);
    await press(page, "End", ["Control"]);
    await page.keyboard.type("\n        frobnicate ax, [bx+si+0x1234], 'a rather long operand to make a long message'\n");
    await page.waitForFunction(() => document.querySelector(".cm-lintRange-error"), {timeout: 3000});
    await check("an error typed");
    // A refused Run, with its long status.
    await tap(page, "#run", size);
    await page.waitForFunction(() => /nothing run$/.test(document.getElementById("status").textContent));
    await sleep(50);
    await check("a refused Run");
    assert.equal(await page.$eval("#status", (e) => e.title), await status(page), "the whole status is its title");
    if (size.isMobile) assert.equal(await page.evaluate(() => document.body.dataset.tab), "editor", "a refused Run shows the fault");
    // Input opens over the panes, inside the window, and Esc closes it.
    await tap(page, "#inputbox summary", size);
    const pop = await page.$eval("#inputbox .pop", (e) => e.getBoundingClientRect().toJSON());
    assert.ok(pop.left >= 0 && pop.right <= size.width && pop.bottom <= size.height, `Input: ${JSON.stringify(pop)}`);
    await check("Input open");
    await page.focus("#inputbox summary");
    await page.keyboard.press("Escape");
    assert.equal(await page.$eval("#inputbox", (e) => e.open), false, "Esc closes Input");
    // Debug, Step up to a key read, the key, Step on.
    await page.evaluate((s) => window.tamrel.source(s), keyRead);
    await tap(page, "#debug", size);
    await firstStop(page);
    await check("Debug");
    for (let i = 0; i < 2; ++i) {
      await tap(page, "#dbg-step", size);
      await sleep(150);
      await check(`Step ${i + 1}`);
    }
    await page.waitForFunction(() => window.tamrel.state() === "key");
    await sleep(200);
    await check("a key read in the debugger");
    if (size.isMobile) {
      // The editor's tab is shown: the Terminal tab's dot says a key is awaited.
      await page.waitForFunction(() => /waits for a key$/.test(document.getElementById("status").textContent));
      assert.equal(await shown(page, "#tab-terminal .dot"), true, "no sign of the key read on the Terminal tab");
      await tap(page, "#tab-terminal", size);
      assert.equal(await shown(page, "#tab-terminal .dot"), false);
    }
    await typeInto(page);
    await page.keyboard.press("x");
    await page.waitForFunction(() => window.tamrel.state() !== "key");
    await tap(page, "#dbg-step", size);
    await sleep(150);
    await check("a key taken");
    // A plain run that waits for a key: the status says so, on the phone's
    // terminal tab (which Run shows) too.
    await tap(page, "#run", size);
    await page.waitForFunction(() => /waits for a key$/.test(document.getElementById("status").textContent));
    if (size.isMobile) assert.equal(await shown(page, "#term"), true, "Run shows the terminal");
    assert.equal(await shown(page, "#status"), true);
    await check("a key read");
    await typeInto(page);
    await page.keyboard.press("y");
    await page.waitForFunction(() => window.tamrel.state() === "ended");
    await check("the end");
    const shifts = await page.evaluate(() => window.shifts);
    const sum = shifts.reduce((a, s) => a + s.value, 0);
    assert.ok(sum <= 0.01, `layout shift ${sum.toFixed(4)}: ${JSON.stringify(shifts)}`);
    await page.close();
  });
}

// On a phone every control shown is at least 44x44 px: on each tab, in a
// debug run, with Input open.
test("every control big enough to tap on a phone", async (ctx) => {
  const page = await fresh(ctx, phone);
  const small = () => page.evaluate(() => {
    // (xterm.js's own textarea only catches the keys: the terminal is what a finger taps.)
    const all = document.querySelectorAll("button, select, summary, input:not([type=file]), textarea:not(.xterm-helper-textarea), a[href], [role=separator]");
    return [...all].filter((e) => {
      const b = e.getBoundingClientRect();
      return b.width > 0 && b.height > 0 && e.checkVisibility({visibilityProperty: true});
    }).map((e) => [e.id || e.textContent.trim() || e.getAttribute("aria-label"), e.getBoundingClientRect()])
      .filter(([, b]) => b.width < 44 || b.height < 44).map(([n, b]) => `${n} ${b.width.toFixed(0)}x${b.height.toFixed(0)}`);
  });
  const seen = async (what) => {
    const s = await small();
    assert.deepEqual(s, [], `${what}: controls under 44x44 px: ${s.join(", ")}`);
  };
  await seen("the editor");
  await page.tap("#tab-terminal");
  await seen("the terminal");
  await page.tap("#inputbox summary");
  await seen("Input");
  await page.tap("#inputbox summary");
  await page.tap("#debug");
  await firstStop(page);
  await seen("a debug run's editor, its step controls");
  assert.equal(await shown(page, "#dbg-step"), true, "Step beside the marked line");
  await page.tap("#tab-debug");
  await seen("the debugger");
  // A long lint message wraps inside the screen.
  await page.tap("#tab-editor");
  await page.evaluate(() => window.tamrel.stop());
  await page.tap(".cm-content");
  await press(page, "End", ["Control"]);
  await page.keyboard.type("\n        frobnicate ax, 'an operand long enough to give a message wider than a phone is'");
  await page.waitForFunction(() => document.querySelector(".cm-lintRange-error"), {timeout: 3000});
  await page.hover(".cm-lintRange-error");
  await page.waitForSelector(".cm-tooltip .cm-diagnostic", {timeout: 3000});
  const tip = await page.$eval(".cm-tooltip", (e) => e.getBoundingClientRect().toJSON());
  assert.ok(tip.left >= 0 && tip.right <= phone.width, `the lint message passes the screen's edge: ${JSON.stringify(tip)}`);
  await page.close();
});

// A split moved from the keyboard (and one dragged) stays where it was put.
test("the splits move by keys and by the pointer, and are kept", async (ctx) => {
  const page = await fresh(ctx, laptop);
  const size = (sel, side) => page.$eval(sel, (e, side) => e.getBoundingClientRect()[side], side);
  const whole = await size("#panes", "width");
  const moves = [
    {sep: "#split-main", keys: ["ArrowLeft", "ArrowLeft", "ArrowLeft"], of: "#left", side: "width", by: -0.06 * whole},
    {sep: "#split-debug", keys: ["ArrowDown", "ArrowDown"], of: "#source", side: "height", by: null},
    {sep: "#split-main", keys: ["ArrowRight"], shift: true, of: "#left", side: "width", by: 0.1 * whole},
  ];
  const kept = [];
  for (const m of moves) {
    const before = await size(m.of, m.side);
    await page.focus(m.sep);
    for (const k of m.keys) await press(page, k, m.shift ? ["Shift"] : []);
    const after = await size(m.of, m.side);
    if (m.by !== null) assert.ok(Math.abs(after - before - m.by) < 3, `${m.sep}: ${before} to ${after}, not by ${m.by}`);
    else assert.ok(after > before + 10, `${m.sep}: ${before} to ${after}`);
    assert.match(await page.$eval(m.sep, (e) => e.getAttribute("aria-valuenow")), /^\d+$/);
    kept.push([m.of, m.side, after]);
  }
  // The pointer: the split dragged 120 px to the left.
  const s = await page.$eval("#split-main", (e) => e.getBoundingClientRect().toJSON());
  const before = await size("#left", "width");
  await page.mouse.move(s.x + s.width / 2, s.y + s.height / 2);
  await page.mouse.down();
  await page.mouse.move(s.x + s.width / 2 - 60, s.y + s.height / 2, {steps: 4});
  await page.mouse.move(s.x + s.width / 2 - 120, s.y + s.height / 2, {steps: 4});
  await page.mouse.up();
  const dragged = await size("#left", "width");
  assert.ok(Math.abs(before - 120 - dragged) < 3, `dragged from ${before} to ${dragged}`);
  await page.reload();
  await page.waitForFunction(() => window.tamrel && document.querySelector(".cm-content"));
  assert.ok(Math.abs((await size("#left", "width")) - dragged) < 1, "the dragged split after a reload");
  const [of, side, height] = kept[1];
  assert.ok(Math.abs((await size(of, side)) - height) < 1, "the editor's height after a reload");
  await page.close();
});

// The toolbar at every window width wider than a phone's, and with the
// text at its largest: its labels give way (then it takes a second row),
// and no control is ever cut off at the window's edge.
test("the toolbar's controls all in the window at any width and text size", async (ctx) => {
  const cut = (page) => page.evaluate(() => [...document.querySelectorAll(".toolbar button, .toolbar .tool, .toolbar select")]
    .filter((e) => e.getClientRects().length && e.getBoundingClientRect().right > innerWidth + 0.5)
    .map((e) => e.id || e.getAttribute("aria-label")));
  for (const width of [1920, 1600, 1441, 1366, 1281, 1101, 1024, 900, 800, 761]) {
    const page = await fresh(ctx, {width, height: 768});
    assert.deepEqual(await cut(page), [], `cut off at ${width} px`);
    if (width === 1366 || width === 900) {
      for (let i = 0; i < 12; ++i) await page.click("#font-up");
      assert.deepEqual(await cut(page), [], `cut off at ${width} px with the largest text`);
      await page.keyboard.down("Control");
      await page.keyboard.press("0");
      await page.keyboard.up("Control");
    }
    await page.close();
  }
});

// Ctrl+ and Ctrl- (Ctrl+0 back) scale the terminal, the editor and the
// debugger from the terminal too, give the program nothing, and are kept.
test("the text size keys, kept", async (ctx) => {
  const page = await fresh(ctx, laptop);
  const sizes = () => page.evaluate(() => [window.tamrel._xterm.options.fontSize,
    parseFloat(getComputedStyle(document.querySelector(".cm-content")).fontSize),
    parseFloat(getComputedStyle(document.querySelector("#debugpane .pane-body")).fontSize)]);
  assert.deepEqual(await sizes(), [14, 14, 14]);
  // The debugger's listing: its rows as tall as their text, one under the other.
  await page.evaluate((s) => window.tamrel.source(s), keyRead);
  await page.click("#debug");
  await firstStop(page);
  const rows = () => page.evaluate(() => [...document.querySelectorAll("#dbg-list .row")].slice(0, 3)
    .map((r) => r.getBoundingClientRect().top));
  const apart = async () => {
    const t = await rows();
    return [t[1] - t[0], t[2] - t[1]];
  };
  assert.deepEqual(await apart(), [16, 16]);
  await page.click("#font-up");
  await page.click("#font-up");
  assert.deepEqual(await apart(), [20, 20]);
  await page.click("#font-down");
  await page.click("#font-down");
  await page.click("#run");
  await page.waitForFunction(() => window.tamrel.state() === "key");
  await typeInto(page);
  const termWidth = () => page.$eval("#term .xterm-screen", (e) => e.getBoundingClientRect().width);
  const w0 = await termWidth();
  const steps = [
    {keys: [["Equal"], ["Equal"]], want: 18}, {keys: [["Minus"]], want: 16}, {reload: true, want: 16},
    {keys: [["Digit0"]], want: 14}, {click: "#font-up", want: 16}, {reload: true, want: 16},
  ];
  for (const s of steps) {
    if (s.reload) {
      await page.reload();
      await page.waitForFunction(() => window.tamrel && document.querySelector(".cm-content"));
    }
    for (const [k] of s.keys || []) await press(page, k, ["Control"]);
    if (s.click) await page.click(s.click);
    assert.deepEqual(await sizes(), [s.want, s.want, s.want], JSON.stringify(s));
    if (s.want === 18) {
      assert.ok((await termWidth()) > w0 * 1.2, "the terminal grew with its text");
      assert.equal(await page.evaluate(() => window.tamrel.state()), "key", "the program got no key");
    }
  }
  await page.close();
});

// The theme: the system's, or light or dark whatever the system says;
// the page, the terminal and the debugger follow, and the choice is kept.
test("the light and dark switch, kept", async (ctx) => {
  const page = await fresh(ctx, laptop);
  const colours = () => page.evaluate(() => [getComputedStyle(document.body).backgroundColor,
    window.tamrel._xterm.options.theme.background, getComputedStyle(document.querySelector("#editor .cm-editor")).backgroundColor,
    getComputedStyle([...document.querySelectorAll("#editor .cm-line span")].find((e) => e.textContent === "mov")).color]);
  // The page, the terminal, the editor and its syntax colours (a mnemonic's).
  const dark = ["rgb(27, 29, 32)", "#000000", "rgb(17, 17, 17)", "rgb(127, 180, 255)"];
  const light = ["rgb(244, 244, 239)", "#fdfdf8", "rgb(253, 253, 248)", "rgb(28, 79, 160)"];
  const runs = [
    {system: "light", choose: "", want: light}, {system: "dark", choose: "", want: dark},
    {system: "light", choose: "dark", want: dark}, {system: "light", reload: true, want: dark},
    {system: "dark", choose: "light", want: light}, {system: "dark", reload: true, want: light},
    {system: "light", choose: "", want: light},
  ];
  for (const r of runs) {
    await page.emulateMediaFeatures([{name: "prefers-color-scheme", value: r.system}]);
    if (r.reload) {
      await page.reload();
      await page.waitForFunction(() => window.tamrel && document.querySelector(".cm-content"));
    } else {
      await page.select("#theme", r.choose);
    }
    await sleep(50);
    assert.deepEqual(await colours(), r.want, JSON.stringify(r));
  }
  await page.close();
});

// On a phone, debugging a long source: after each move (Step, Step back,
// the timeline, on the editor's tab and the debugger's, and each tab shown
// anew) the marked line, and the listing's here-row, are in sight: in
// their boxes and clear of the step controls (at the bottom under the
// editor, at the top of the debugger's tab).
test("the marked line and the here-row in sight above the step controls on a phone", async (ctx) => {
  const page = await fresh(ctx, phone);
  let text = "org 100h\n";
  for (let i = 0; i < 90; ++i) text += `mov ax, ${i}\n`;
  await page.evaluate((t) => window.tamrel.source(t + "int 20h\n"), text);
  await page.tap("#debug");
  await firstStop(page);
  await page.evaluate(() => window.tamrel.runTo(60));
  // The instruction n is about to run is line n + 2, `mov ax, n`.
  const inSight = (n) => page.waitForFunction((n) => {
    const r = (e) => e.getBoundingClientRect();
    const bar = r(document.querySelector("#debugpane .dbg-controls"));
    const want = `mov ax, ${n}`;
    if (document.body.dataset.tab === "editor") {
      const h = document.querySelector(".cm-here"), box = r(document.querySelector(".cm-scroller"));
      return !!h && h.textContent === want && r(h).top >= box.top && r(h).bottom <= Math.min(box.bottom, bar.top);
    }
    const h = document.querySelector("#dbg-list .row.here"), box = r(document.getElementById("dbg-list"));
    return !!h && h.textContent.endsWith(want) && r(h).top >= Math.max(box.top, bar.bottom) && r(h).bottom <= box.bottom;
  }, {timeout: 3000}, n).catch(() => assert.fail(`instruction ${n} out of sight on the ${tab}'s tab`));
  let tab = "editor", n = 60;
  await inSight(n);
  const moves = [
    ["editor", 50], ["editor", "Step"], ["editor", "Step back"], ["editor", 10], ["editor", 58],
    ["debug", "Step back"], ["debug", "Home"], ["debug", "End"], ["debug", 30], ["debug", "Step"],
    ["editor", "Step back"], ["editor", 55], ["debug", "Step"], ["editor", 3], ["debug", 59],
  ];
  for (const [on, move] of moves) {
    if (on !== tab) {
      tab = on;
      await page.tap(`#tab-${tab}`);
      await inSight(n);
    }
    if (move === "Step" || move === "Step back") {
      n += move === "Step" ? 1 : -1;
      await page.tap(move === "Step" ? "#dbg-step" : "#dbg-back");
    } else if (typeof move === "number") {  // the timeline's (its slider on the debugger's tab)
      n = move;
      await page.evaluate((n) => window.tamrel.goTo(n), n);
    } else {  // the slider's own keys
      n = move === "Home" ? 0 : 60;
      await page.focus("#dbg-timeline");
      await page.keyboard.press(move);
    }
    await page.waitForFunction((n) => window.tamrel.executed() === n && window.tamrel.line() === n + 2, {}, n);
    await inSight(n);
  }
  await page.close();
});

// An exercise opened on a phone shows its own tab first, beside the others.
test("an exercise's tab on a phone", async (ctx) => {
  const page = await fresh(ctx, phone);
  const text = fs.readFileSync(path.join(where.root, "examples/course/01-hello.exercise.json"));
  await page.goto(`${ctx.base}#ex=${zlib.deflateRawSync(text).toString("base64url")}`);
  const ex = JSON.parse(text);  // its pane shown, its starter in the editor
  await page.waitForFunction((t, s) => window.tamrel && document.getElementById("ex-title").textContent === t &&
                                       window.tamrel.source() === s, {}, ex.title, ex.starter);
  assert.equal(await page.evaluate(() => document.body.dataset.tab), "exercise");
  assert.equal(await shown(page, "#ex-check"), true);
  assert.equal(await shown(page, "#editor"), false);
  await page.tap("#tab-editor");
  assert.equal(await shown(page, "#editor"), true);
  assert.equal(await shown(page, "#ex-check"), false);
  assert.equal(await shown(page, "#tab-exercise"), true);
  await page.close();
});

// For screen readers: on a phone the tabs are a tablist whose selected tab
// names the one pane shown, a tabpanel; wider, each pane a region named by
// its heading. The status line and the assembly's line are polite live
// regions that change only when their text does.
test("the panes, the tabs and the live regions for screen readers", async (ctx) => {
  const tree = async (page) => {
    const out = [];
    const walk = (n) => {
      if (["tablist", "tab", "tabpanel", "region", "status"].includes(n.role)) out.push(`${n.role}:${n.name}${n.selected ? "*" : ""}`);
      for (const c of n.children || []) walk(c);
    };
    walk(await page.accessibility.snapshot({interestingOnly: false}));
    return out;
  };
  const onPhone = await fresh(ctx, phone);
  let t = await tree(onPhone);
  assert.deepEqual(t.filter((r) => /^tab/.test(r)), ["tabpanel:Editor", "tablist:panes", "tab:Editor*", "tab:Terminal", "tab:Debugger"]);
  await onPhone.focus("#tab-editor");
  await onPhone.keyboard.press("ArrowRight");
  t = await tree(onPhone);
  assert.ok(t.includes("tab:Terminal*") && t.includes("tabpanel:Terminal") && !t.includes("tabpanel:Editor"), t.join(" "));
  await onPhone.keyboard.press("End");
  assert.equal(await onPhone.evaluate(() => document.activeElement.id), "tab-debug");
  await onPhone.keyboard.press("Home");
  assert.equal(await onPhone.evaluate(() => document.activeElement.id), "tab-editor");
  await onPhone.close();
  const wide = await fresh(ctx, tablet);
  t = await tree(wide);
  assert.ok(!t.some((r) => /^tab/.test(r)), t.join(" "));
  for (const name of ["Editor", "Debugger", "Terminal"]) assert.ok(t.includes(`region:${name}`), `${name}: ${t.join(" ")}`);
  assert.deepEqual(await wide.$eval("#status", (e) => [e.getAttribute("role"), e.getAttribute("aria-live"), e.getAttribute("aria-atomic")]),
                   ["status", "polite", "true"]);
  // An edit that leaves the image as it was, and a note put twice: no change
  // for a screen reader to say again.
  await wide.evaluate(() => {
    window.changes = {status: 0, asminfo: 0};
    for (const id of ["status", "asminfo"])
      new MutationObserver((l) => (window.changes[id] += l.length)).observe(document.getElementById(id),
                                                                           {childList: true, characterData: true, subtree: true});
  });
  await wide.click(".cm-content");
  await press(wide, "Home", ["Control"]);
  await wide.keyboard.type("; a comment\n");
  await wide.waitForFunction(() => window.tamrel.source().startsWith("; a comment\n"));
  await sleep(300);
  const {status: note} = await wide.evaluate(async () => {
    const {status} = await import("./status.js");
    status("a note");
    status("a note");
    return window.changes;
  });
  assert.deepEqual(await wide.evaluate(() => window.changes), {status: note, asminfo: 0});
  assert.ok(note <= 1, `the status changed ${note} times for one note`);
  await wide.close();
});

// Embedded, the host's panes alone show, without the chrome.
test("embed mode shows the panes named", async (ctx) => {
  const page = await fresh(ctx, laptop);
  const visible = (panels) => page.evaluate((panels) => {
    document.body.dataset.embed = "1";
    document.body.dataset.panels = panels;
    const on = (sel) => document.querySelector(sel).getBoundingClientRect().height > 0;
    return {toolbar: on(".toolbar"), editor: on("#source"), terminal: on("#machine"), debug: on("#debugpane"), status: on("#status")};
  }, panels);
  assert.deepEqual(await visible("editor,terminal"), {toolbar: false, editor: true, terminal: true, debug: false, status: true});
  assert.deepEqual(await visible("terminal"), {toolbar: false, editor: false, terminal: true, debug: false, status: true});
  assert.deepEqual(await visible("editor,debug"), {toolbar: false, editor: true, terminal: false, debug: true, status: true});
  await page.close();
});

runCases(where.page, cases, "the layout's tests");
