// The editor's help where one types, in headless Chromium: the hover (and
// F1) on a mnemonic, a register and an INT 21h function; completion of a
// label and of a function number; a diagnostic's fix applied by key and by
// click; a lesson's link; the line a run ended at, marked and explained;
// and huge pastes (50 MB of source, 200,000 faulty lines) with the page's
// frames going on and the marks coming; and the diagnostics' lines read.
"use strict";
const assert = require("assert");
const {open, runCases, where, sleep} = require("./lib.js");

const cases = [];
const test = (name, fn) => cases.push({name, fn});

// The page with text in the editor, assembled and marked.
async function withSource(ctx, text) {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  await page.waitForFunction(() => window.tamrel.state() === "ended" && window.tamrel._editor().view);
  await page.evaluate((t) => window.tamrel.source(t), text);
  return page;
}

// Where the editor shows a text's first character (nth occurrence) on the
// screen, and its position.
const spot = (page, what, nth = 0) => page.evaluate((what, nth) => {
  const v = window.tamrel._editor().view;
  let at = -1;
  for (let i = 0; i <= nth; ++i) at = v.state.doc.toString().indexOf(what, at + 1);
  const c = v.coordsAtPos(at, 1);
  return {x: c.left + 3, y: (c.top + c.bottom) / 2, at};
}, what, nth);

const helpText = (page) => page.$eval(".cm-help", (e) => e.textContent).catch(() => "");

// Ctrl+Shift+M: the diagnostics' panel, as a keyboard user opens it.
async function lintPanel(page) {
  await page.keyboard.down("Control");
  await page.keyboard.down("Shift");
  await page.keyboard.press("KeyM");
  await page.keyboard.up("Shift");
  await page.keyboard.up("Control");
}

test("diagnostic lines: fixes and their escapes", async (ctx) => {
  const page = await open(ctx.b, ctx.base, "", ctx.foreign);
  const {d, w, h} = await page.evaluate(async () => {
    const {diagLine, diagHead} = await import("./source.js");
    return {d: diagLine("3\t9\tE\tbad thing\tFIX\t3\t9\t3\t12\twrite 21h\t21h\tFIX\t4\t1\t4\t1\tend it\tint 20h\\n\\tx\\\\n"),
            w: diagLine("7\t1\tW\ta warning"),
            h: diagHead("1\t1\tW\tw\n2\t1\tE\te\tFIX\t2\t1\t2\t2\tn\tt\n3\t1\tE\te2\n", 2)};
  });
  assert.deepEqual(d, {line: 3, col: 9, message: "bad thing", severity: "error", fixes: [
    {line: 3, col: 9, endLine: 3, endCol: 12, name: "write 21h", text: "21h"},
    {line: 4, col: 1, endLine: 4, endCol: 1, name: "end it", text: "int 20h\n\tx\\n"},
  ]});
  assert.deepEqual(w, {line: 7, col: 1, message: "a warning", severity: "warning"});
  assert.equal(h.head.length, 2);
  assert.deepEqual([h.errors, h.warnings], [2, 1]);
  assert.equal(h.head[1].fixes[0].text, "t");
  await page.close();
});

test("hover and F1: a mnemonic, a register, an INT 21h function", async (ctx) => {
  const page = await withSource(ctx, "        org 100h\n        mov dx, msg\n        mov ah, 09h\n        int 21h\n" +
                                     "        int 20h\nmsg:    db 'Hi$'\n        push ax\n");
  const hovers = [
    {what: "mov dx", want: /^movputs a number.*Bytes: B0–BB.*Example: mov dx, msg.*MOV AX\/CX\/DX\/BX, imm16/},
    {what: "dx,", want: /^dx.*Function 09h writes the string at DX.*BA iw/},
    {what: "09h", want: /^INT 21h function 09hwrite string: writes from program offset DX up to the first \$/},
    {what: "org", want: /^org.*100h/},
    {what: "push", want: /^pushan 8086 instruction tamrel does not run/},
  ];
  for (const h of hovers) {
    const {x, y} = await spot(page, h.what);
    await page.mouse.move(x, y);
    await page.waitForFunction(() => document.querySelector(".cm-help"), {timeout: 3000});
    assert.match(await helpText(page), h.want, h.what);
    await page.mouse.move(5, 5);
    await page.waitForFunction(() => !document.querySelector(".cm-help"), {timeout: 3000});
  }
  // By key: F1 at the cursor, told to a screen reader too; Escape hides it.
  await page.evaluate((at) => {
    const v = window.tamrel._editor().view;
    v.focus();
    v.dispatch({selection: {anchor: at + 1}});
  }, (await spot(page, "int 21h")).at);
  await page.keyboard.press("F1");
  await page.waitForFunction(() => document.querySelector(".cm-help"), {timeout: 2000});
  assert.match(await helpText(page), /^int.*calls a service/);
  assert.match(await page.$eval(".cm-announced", (e) => e.textContent), /^int: calls a service/);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector(".cm-help"), {timeout: 2000});
  await page.close();
});

test("completion offers a label and the INT 21h functions", async (ctx) => {
  const page = await withSource(ctx, "        org 100h\n\nmessage: db 'Hi$'\n");
  await page.evaluate(() => {
    const v = window.tamrel._editor().view;
    v.focus();
    v.dispatch({selection: {anchor: v.state.doc.line(2).from}});
  });
  await page.keyboard.type("        mov dx, mes");
  await page.waitForFunction(() => /message/.test(document.querySelector(".cm-tooltip-autocomplete")?.textContent),
                             {timeout: 2000});
  await sleep(150);  // a choice is taken only a moment after the list opens
  await page.keyboard.press("Enter");
  await page.keyboard.type("\n        mov ah, ");
  await page.waitForFunction(() => /09hwrite string/.test(document.querySelector(".cm-tooltip-autocomplete")?.textContent),
                             {timeout: 2000});
  await sleep(150);
  const options = await page.$$eval(".cm-tooltip-autocomplete li", (l) => l.map((e) => e.textContent));
  assert.deepEqual(options.map((o) => o.slice(0, 3)), ["00h", "01h", "02h", "05h", "08h", "09h"]);
  for (let i = 0; i < 5; ++i) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => window.tamrel.source()),
               "        org 100h\n        mov dx, message\n        mov ah, 09h\nmessage: db 'Hi$'\n");
  // Mnemonics at a line's start, the ones tamrel runs first.
  await page.keyboard.type("\n        m");
  await page.waitForFunction(() => document.querySelector(".cm-tooltip-autocomplete li"), {timeout: 2000});
  assert.match(await page.$eval(".cm-tooltip-autocomplete li", (e) => e.textContent), /^mov/);
  await page.close();
});

// A diagnostic line with fixes, as the assembler writes them, marked.
async function markFixes(page, lines) {
  await page.evaluate(async (lines) => {
    const {diagLine} = await import("./source.js");
    const list = lines.map(diagLine);
    window.tamrel._editor().diagnostics(list);
  }, lines);
}

const assembles = (page) => page.evaluate(() => window.tamrel.assemble(window.tamrel.source()).errors);

test("a fix applied by key and by click leaves a source that assembles", async (ctx) => {
  // Line 3's fault holds a two-byte character before its column: the
  // columns count UTF-8 bytes.
  const text = "        org 100h\n        xchg ax, sp\n        db 'é', 1h, 2\n        int 20h\n";
  const page = await withSource(ctx, text);
  await page.waitForFunction(() => /error: line 2/.test(document.getElementById("asminfo").textContent));
  await markFixes(page, ["2\t9\tE\txchg ax, sp is not run\tFIX\t2\t9\t2\t20\twrite db 87h, 0C4h\tdb 87h, 0C4h",
                         "3\t22\tW\tthe last byte\tFIX\t3\t22\t3\t23\tmake it 3\t3"]);
  // By click: the tooltip of line 3's mark.
  const {x, y} = await spot(page, "2\n");
  await page.mouse.move(x, y);
  await page.waitForFunction(() => /make it 3/.test(document.querySelector(".cm-tooltip-lint")?.textContent),
                             {timeout: 3000});
  await page.click(".cm-tooltip-lint .cm-diagnosticAction");
  assert.equal(await page.evaluate(() => window.tamrel.source()), text.replace(", 2\n", ", 3\n"));
  await page.mouse.move(5, 5);
  // By key: the diagnostics' panel (Ctrl+Shift+M), the action's access key;
  // once the edit's own assembly has put its marks in place of the fixture's.
  await page.waitForFunction(() => !document.querySelector(".cm-lintRange-warning") &&
                                   document.querySelector(".cm-lintRange-error"), {timeout: 3000});
  await markFixes(page, ["2\t9\tE\txchg ax, sp is not run\tFIX\t2\t9\t2\t20\twrite db 87h, 0C4h\tdb 87h, 0C4h"]);
  await page.focus(".cm-content");
  await lintPanel(page);
  await page.waitForFunction(() => document.querySelector(".cm-panel-lint li"), {timeout: 2000});
  assert.match(await page.$eval(".cm-panel-lint .cm-diagnosticAction", (e) => e.getAttribute("aria-label")),
               /Action: write db 87h, 0C4h \(access key "w/);
  await page.keyboard.press("w");
  const fixed = "        org 100h\n        db 87h, 0C4h\n        db 'é', 1h, 3\n        int 20h\n";
  assert.equal(await page.evaluate(() => window.tamrel.source()), fixed);
  assert.deepEqual(await assembles(page), []);
  await page.waitForFunction(() => !document.querySelector(".cm-lintRange-error") &&
                                   /^8 bytes$/.test(document.getElementById("asminfo").textContent), {timeout: 3000});
  await page.close();
});

// The tutorial's mistakes, marked by the real assembler: the line of the
// mark, the fix its tooltip offers, and the source once the fix is applied
// by key (the diagnostics' panel and the action's access key): it
// assembles with no errors and the mistake's message is gone. A mistake
// with no fix: its message in the tooltip of its mark.
const hi = "        mov dx, msg\n        mov ah, 09h\n        int 21h\n        int 20h\nmsg:    db 'Hi$'\n";
const mistakes = [
  {why: "int 21", text: "        org 100h\n        mov dl, 'A'\n        mov ah, 02h\n        int 21\n        int 20h\n",
   line: 4, fix: "write 21h", message: /did you mean 21h/},
  {why: "4Ch and int 21h", text: "        org 100h\n        mov ah, 4Ch\n        int 21h\n", line: 2,
   fix: "write int 20h", message: /4Ch does nothing/},
  {why: "xchg ax, sp", text: "        org 100h\n        xchg ax, sp\n        int 20h\n", line: 2,
   fix: "write db 87h, 0C4h", message: /does not run xchg/},
  {why: "no org 100h", text: hi, line: 1, fix: "write org 100h", message: /no org 100h/},
  {why: "no org 100h, an empty first line", text: "\n" + hi, line: 2, fix: "write org 100h", message: /no org 100h/},
  {why: "no org 100h, a comment first", text: "; é ü\n" + hi, line: 1, fix: "write org 100h", message: /no org 100h/},
  {why: "mov dl, A", text: "        org 100h\n        mov dl, A\n        mov ah, 02h\n        int 21h\n        int 20h\n",
   line: 2, fix: "write 'A'", message: /unknown symbol `A'/},
  {why: "a misspelt label", text: "        org 100h\n" + hi.replace("dx, msg", "dx, mgs"), line: 2, fix: "write msg",
   message: /`mgs'/},
  {why: "a misspelt label after UTF-8 on its line", text: "        org 100h\n        dw 'é€😀', mgs\n        int 20h\nmsg: db 1\n",
   line: 2, fix: "write msg", message: /`mgs'/},
  {why: "the character A after UTF-8 on its line", text: "        org 100h\n        db 'é€😀', A\n        int 20h\n",
   line: 2, fix: "write 'A'", message: /unknown symbol `A'/},
  {why: "lea dx, msg", text: "        org 100h\n" + hi.replace("mov dx", "lea dx"), line: 2, fix: "write mov dx, msg",
   message: /does not run lea/},
  {why: "mov dx, offset msg", text: "        org 100h\n" + hi.replace("dx, msg", "dx, offset msg"), line: 2,
   fix: "drop offset", message: /`offset' is MASM's/},
  // At a line's end: the mark on its last word, the message in its tooltip.
  {why: "an operand missing at the line's end", text: "        org 100h\n        mov ax,\n        int 20h\n", line: 2,
   message: /an operand is missing/, marks: "ax"},
  {why: "a value missing at the line's end", text: "        org 100h\n        mov al, 1 +   \n        int 20h\n", line: 2,
   message: /a value is missing/, marks: "+"},
  {why: "a 09h string with no $", text: "        org 100h\n" + hi.replace("'Hi$'", "'Hi'"), line: 4, fix: "add $",
   message: /none follows it/},
];

// The 1-based lines of the editor's marks.
const markLines = (page) => page.evaluate(() => {
  const v = window.tamrel._editor().view;
  return [...document.querySelectorAll(".cm-lintRange, .cm-lintPoint")].map((e) =>
    v.state.doc.lineAt(v.posAtDOM(e)).number);
});

test("the tutorial's mistakes: marked at their line, fixed by key, gone", async (ctx) => {
  const page = await withSource(ctx, "");
  const failures = [];
  for (const m of mistakes) {
    try {
      await page.evaluate((t) => window.tamrel.source(t), m.text);
      await page.waitForFunction((n) => document.querySelector(".cm-lintRange, .cm-lintPoint") &&
                                        document.querySelectorAll(".cm-line").length >= n, {timeout: 3000},
                                 m.text.split("\n").length - 1);
      assert.ok((await markLines(page)).includes(m.line), `a mark at line ${m.line}: ${await markLines(page)}`);
      // The tooltip at the mark offers the fix.
      const at = await page.evaluate((line) => {
        const v = window.tamrel._editor().view;
        const el = [...document.querySelectorAll(".cm-lintRange, .cm-lintPoint")].find((e) =>
          v.state.doc.lineAt(v.posAtDOM(e)).number === line);
        const c = v.coordsAtPos(v.posAtDOM(el), 1);
        return {x: c.left + 2, y: (c.top + c.bottom) / 2};
      }, m.line);
      await page.mouse.move(at.x, at.y);
      if (m.marks) {
        assert.equal(await page.evaluate((line) => {
          const v = window.tamrel._editor().view;
          return [...document.querySelectorAll(".cm-lintRange")].find((e) => v.state.doc.lineAt(v.posAtDOM(e)).number === line)
            ?.textContent;
        }, m.line), m.marks, "the mark covers the line's last word");
      }
      if (!m.fix) {
        await page.waitForFunction((re) => new RegExp(re).test(document.querySelector(".cm-tooltip-lint")?.textContent),
                                   {timeout: 3000}, m.message.source);
        await page.mouse.move(5, 5);
        continue;
      }
      await page.waitForFunction(() => document.querySelector(".cm-tooltip-lint .cm-diagnosticAction"), {timeout: 3000});
      const offered = await page.$$eval(".cm-tooltip-lint .cm-diagnosticAction", (l) => l.map((e) => e.textContent));
      const fix = offered.find((o) => (typeof m.fix === "string" ? o === m.fix : m.fix.test(o)));
      assert.ok(fix, `the fix in the tooltip: ${offered}`);
      await page.mouse.move(5, 5);
      // By key: the cursor to the line, the panel, its item, the access key.
      await page.evaluate((line) => {
        const v = window.tamrel._editor().view;
        v.focus();
        v.dispatch({selection: {anchor: v.state.doc.line(line).from}});
      }, m.line);
      await lintPanel(page);
      await page.waitForFunction(() => document.querySelector(".cm-panel-lint [aria-selected=true]"), {timeout: 2000});
      const pick = (re) => page.$eval(".cm-panel-lint [aria-selected=true]", (e, re) => new RegExp(re).test(e.textContent),
                                      re.source);
      for (let i = 0; i < 20 && !(await pick(m.message)); ++i) await page.keyboard.press("ArrowDown");
      assert.ok(await pick(m.message), "the mistake in the panel");
      const key = await page.$$eval(".cm-panel-lint [aria-selected=true] .cm-diagnosticAction",
                                    (l, fix) => /access key "(.)/.exec(l.find((e) => e.textContent === fix)
                                      .getAttribute("aria-label"))[1], fix);
      await page.keyboard.press(key);
      await page.keyboard.press("Escape");
      const r = await page.evaluate(() => {
        const res = window.tamrel.assemble(window.tamrel.source());
        return res.errors.map((e) => `${e.line}: ${e.message}`);
      });
      assert.ok(!r.some((e) => m.message.test(e)), `the mistake gone: ${r.join("; ")}`);
      const errors = await page.evaluate(() => window.tamrel.assemble(window.tamrel.source()).errors
        .filter((e) => e.severity === "error").map((e) => e.message));
      assert.deepEqual(errors, [], "it assembles");
    } catch (e) {
      failures.push(`${m.why}: ${e.message}`);
    }
  }
  assert.deepEqual(failures, []);
  await page.close();
});

test("a message that names a lesson links to it, and the link opens the lesson", async (ctx) => {
  const page = await withSource(ctx, "        org 100h\n        push ax\n");
  await page.waitForFunction(() => /error: line 2/.test(document.getElementById("asminfo").textContent));
  await markFixes(page, ["2\t9\tE\tpush is not run; see how a program ends (lesson 1)"]);
  const {x, y} = await spot(page, "push");
  await page.mouse.move(x, y);
  await page.waitForFunction(() => document.querySelector(".cm-tooltip-lint a"), {timeout: 3000});
  const link = await page.$eval(".cm-tooltip-lint .cm-diagnosticText", (e) => ({
    text: e.textContent, href: e.querySelector("a").getAttribute("href"), name: e.querySelector("a").textContent}));
  assert.deepEqual(link, {text: "push is not run; see how a program ends (lesson 1)", href: "#lesson=1", name: "lesson 1"});
  // The link opens the lesson's exercise.
  await page.click(".cm-tooltip-lint .cm-diagnosticText a");
  await page.waitForFunction(() => /^#ex=/.test(location.hash) && !document.getElementById("exercise").hidden,
                             {timeout: 5000});
  assert.equal(await page.$eval("#ex-title", (e) => e.textContent), "Hello with 09h");
  // A lesson the course has not: nothing opened, the status line says so.
  await page.evaluate(() => (location.hash = "#lesson=99"));
  await page.waitForFunction(() => /lesson=\) is not in the course/.test(document.getElementById("status").textContent),
                             {timeout: 5000});
  await page.close();
});

// The line marked where a run ended, and the page's sentence for it.
const ends = [
  {what: "into its data", src: "org 100h\nmov dx, msg\nmov ah, 09h\nint 21h\nmsg db 'Hi$'\n", line: 5,
   says: /^the run went into your data at line 5 \(msg db 'Hi\$'\): end the code with int 20h$/},
  {what: "into an instruction's middle", src: "org 100h\njmp short $+3\nmov ax, 1234h\nint 20h\n", line: 3,
   says: /^the run reached a byte at line 3 \(mov ax, 1234h\) that is no instruction tamrel runs: jump only to a label of code/},
  {what: "an endless loop", src: "org 100h\nnop\nhere: jmp short here ; for ever\nint 20h\n", line: 3,
   says: /^the run came back to line 3 \(here: jmp short here\) with nothing done since/},
  {what: "off the image's end", src: "org 100h\nmov ah, 02h\nmov dl, 'x'\nint 21h\n\n; no end\n", line: 4,
   says: /^the run went past the last byte of the program, after line 4 \(int 21h\): end the code with int 20h$/},
];

test("a run's end at an illegal byte, an endless loop, the image's end: its line marked and explained", async (ctx) => {
  const page = await withSource(ctx, "org 100h\nint 20h\n");
  for (const e of ends) {
    await page.evaluate((t) => window.tamrel.source(t), e.src);
    await page.click("#run");
    await page.waitForFunction(() => window.tamrel.state() === "ended" && document.getElementById("explain") &&
                                     !document.getElementById("explain").hidden, {timeout: 5000});
    assert.match(await page.$eval("#explain", (p) => p.textContent), e.says, e.what);
    const marked = await page.evaluate(() => {
      const l = document.querySelector(".cm-line.cm-end");
      return l ? [...document.querySelectorAll(".cm-content .cm-line")].indexOf(l) + 1 : 0;
    });
    assert.equal(marked, e.line, e.what);
  }
  // A run that ends as it should: no sentence, no mark; nor after an edit.
  await page.evaluate(() => window.tamrel.source("org 100h\nint 20h\n"));
  await page.click("#run");
  await page.waitForFunction(() => window.tamrel.state() === "ended" && document.getElementById("explain").hidden);
  assert.equal(await page.$$eval(".cm-line.cm-end", (l) => l.length), 0);
  await page.close();
});

// The longest gap between two frames, measured in the page: after
// meter(page), window.meter.start() begins and window.meter.stop() gives it.
const meter = (page) => page.evaluate(() => {
  let last = 0, gap = 0, go = false;
  const frame = () => {
    const now = performance.now();
    gap = Math.max(gap, now - last);
    last = now;
    if (go) requestAnimationFrame(frame);
  };
  window.meter = {
    start() {
      last = performance.now();
      gap = 0;
      go = true;
      requestAnimationFrame(frame);
    },
    stop() {
      go = false;
      return gap;
    },
  };
});

// Pastes text into the editor as the browser does (a paste event with
// the clipboard's text), counting frames until the assembly line shows
// want: the longest gap between two, and when the line changed.
const pasted = (page, text, want) => meter(page).then(() => page.evaluate(async (text, want) => {
  window.meter.start();
  await new Promise((r) => setTimeout(r, 100));
  const big = text.body.repeat(text.times);
  const t0 = performance.now();
  const dt = new DataTransfer();
  dt.setData("text/plain", big);
  const el = document.querySelector(".cm-content");
  const v = window.tamrel._editor().view;
  const base = v.state.doc.length;
  v.dispatch({selection: {anchor: base}});
  el.focus();
  el.dispatchEvent(new ClipboardEvent("paste", {clipboardData: dt, bubbles: true, cancelable: true}));
  const re = new RegExp(want);
  while (!(v.state.doc.length === base + big.length && re.test(document.getElementById("asminfo").textContent))) {
    await new Promise((r) => setTimeout(r, 20));
    if (performance.now() - t0 > 60000) break;
  }
  const marked = performance.now() - t0;
  const gap = window.meter.stop();
  return {gap, marked, info: document.getElementById("asminfo").textContent, length: v.state.doc.length};
}, text, want));

test("a 50 MB paste: the frames go on and its mark comes", async (ctx) => {
  const page = await withSource(ctx, "        org 100h\n");
  await page.waitForFunction(() => /^0 bytes$/.test(document.getElementById("asminfo").textContent));
  const r = await pasted(page, {body: "mov ax, 1\n", times: 5e6}, "^1 error: line 21847: the image passes 65,535 bytes");
  console.log(`  50 MB paste: longest frame gap ${r.gap.toFixed(0)} ms, marked after ${r.marked.toFixed(0)} ms`);
  assert.equal(r.length, 5e7 + 17);
  assert.ok(r.gap < 250, `a frame gap of ${r.gap.toFixed(0)} ms`);
  // A keystroke at the end: the frames go on, the new fault is marked.
  const k = await page.evaluate(async () => {
    window.meter.start();
    const v = window.tamrel._editor().view;
    const t0 = performance.now();
    v.dispatch({changes: {from: 0, insert: "push ax\n"}, userEvent: "input.type"});
    while (!/^2 errors: line 1: /.test(document.getElementById("asminfo").textContent))
      await new Promise((r) => setTimeout(r, 20));
    return {gap: window.meter.stop(), ms: performance.now() - t0};
  });
  console.log(`  a keystroke in it: longest frame gap ${k.gap.toFixed(0)} ms, marked after ${k.ms.toFixed(0)} ms`);
  assert.ok(k.gap < 250, `a frame gap of ${k.gap.toFixed(0)} ms after a keystroke`);
  await page.close();
});

test("a paste in pieces is one step of the undo history, at the cursor", async (ctx) => {
  const before = "        org 100h\n        int 20h\n";
  const page = await withSource(ctx, before);
  const len = await page.evaluate(async () => {
    const v = window.tamrel._editor().view;
    v.focus();
    v.dispatch({selection: {anchor: v.state.doc.line(2).from}});
    const dt = new DataTransfer();
    dt.setData("text/plain", "        nop\r\n".repeat(60000));
    document.querySelector(".cm-content").dispatchEvent(new ClipboardEvent("paste", {clipboardData: dt, bubbles: true,
                                                                                     cancelable: true}));
    while (v.state.doc.length < 17 + 12 * 60000 + 16) await new Promise((r) => setTimeout(r, 20));
    return v.state.doc.length;
  });
  assert.equal(len, 17 + 12 * 60000 + 16);
  assert.ok((await page.evaluate(() => window.tamrel.source())).endsWith("        nop\n        int 20h\n"));
  await page.waitForFunction(() => /^60,002 bytes$/.test(document.getElementById("asminfo").textContent), {timeout: 5000});
  await page.keyboard.down("Control");
  await page.keyboard.press("z");
  await page.keyboard.up("Control");
  assert.equal(await page.evaluate(() => window.tamrel.source()), before);
  await page.close();
});

test("200,000 faulty lines pasted: the frames go on, 1,000 marks and the count of the rest", async (ctx) => {
  const page = await withSource(ctx, "        org 100h\n");
  await page.waitForFunction(() => /^0 bytes$/.test(document.getElementById("asminfo").textContent));
  const r = await pasted(page, {body: "push ax\n", times: 2e5}, "^200,000 errors: line 2: ");
  assert.ok(r.gap < 250, `a frame gap of ${r.gap.toFixed(0)} ms`);
  // The lint panel lists what is marked: the first 1,000, the last saying
  // how many more there are.
  await page.focus(".cm-content");
  await lintPanel(page);
  await page.waitForFunction(() => document.querySelector(".cm-panel-lint li"), {timeout: 3000});
  const panel = await page.$$eval(".cm-panel-lint li", (l) => [l.length, l[l.length - 1].textContent]);
  assert.equal(panel[0], 1000);
  assert.match(panel[1], /^`push' .*\(… and 199,000 more\)/);
  await page.close();
});

runCases(where.page, cases, "the editor's help tests");
