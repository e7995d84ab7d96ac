// The screenshots in doc/, taken from the built page in headless Chromium
// at a laptop's size, a smaller window's and a phone's: `node web/test/shots.js` with the
// page tests' environment (TAMREL_PAGE, TAMREL_CHROMIUM, NODE_PATH); no
// test, a picture to look at. Each is one viewport, a few tens of KB.
"use strict";
const path = require("path");
const {serve, browser, close, open, where, firstStop, sleep} = require("./lib.js");

const doc = path.join(where.root, "doc");
const laptop = {width: 1366, height: 768};
const medium = {width: 1024, height: 768};
const phone = {width: 390, height: 844, isMobile: true, hasTouch: true};

async function at(b, base, size, light = false) {
  const page = await b.newPage();
  await page.setViewport(size);
  await page.emulateMediaFeatures([{name: "prefers-color-scheme", value: light ? "light" : "dark"}]);
  await open(b, base, "", [], page);
  await page.waitForFunction(() => window.tamrel.state() === "ended" && document.querySelector(".cm-content"));
  return page;
}

async function example(page, name) {
  await page.select("#examples", `${name}.com`);
  await page.waitForFunction((n) => window.tamrel.source().includes(n) || window.tamrel.state() !== "ended", {}, name);
  await sleep(300);
}

async function clickGutter(page, line) {
  const {x, y} = await page.evaluate((n) => {
    const e = document.querySelectorAll(".cm-content .cm-line")[n - 1];
    e.scrollIntoView({block: "center"});
    const l = e.getBoundingClientRect();
    const g = document.querySelector(".cm-breaks").getBoundingClientRect();
    return {x: g.left + g.width / 2, y: l.top + l.height / 2};
  }, line);
  await page.mouse.click(x, y);
}

// hello in the debugger, steps instructions in, in a window of size.
function helloSteps(size, steps) {
  return async (b, base) => {
    const page = await at(b, base, size);
    await example(page, "hello");
    await page.click("#debug");
    await firstStop(page);
    for (let i = 0; i < steps; ++i) await page.click("#dbg-step");
    await sleep(300);
    return page;
  };
}

const shots = {
  // keyecho run with its input: the source, the output, the status.
  "page.png": async (b, base) => {
    const page = await at(b, base, laptop);
    await example(page, "keyecho");
    await page.click("#run");
    await page.waitForFunction(() => window.tamrel.state() === "ended");
    return page;
  },
  // hello three steps in: the marked line, the registers, the history.
  "debugger.png": helloSteps(laptop, 3),
  // A window 1024 px wide: the same one screen, hello two steps in.
  "medium.png": helloSteps(medium, 2),
  // A breakpoint at line 15 of trace, Run on to it, in the light theme.
  "editor.png": async (b, base) => {
    const page = await at(b, base, laptop, true);
    await example(page, "trace");
    await page.click("#debug");
    await firstStop(page);
    await clickGutter(page, 15);
    await page.click("#dbg-cont");
    await sleep(400);
    return page;
  },
  // A phone stepping: the editor's tab, the step controls at the bottom.
  "phone.png": async (b, base) => {
    const page = await at(b, base, phone);
    await example(page, "hello");
    await page.tap("#debug");
    await firstStop(page);
    await page.tap("#dbg-step");
    await sleep(300);
    return page;
  },
  // A phone's terminal tab after keyecho's run.
  "phone-terminal.png": async (b, base) => {
    const page = await at(b, base, phone);
    await example(page, "keyecho");
    await page.tap("#run");
    await page.waitForFunction(() => window.tamrel.state() === "ended");
    await sleep(400);
    return page;
  },
};

(async () => {
  const server = await serve(where.page);
  const base = `http://127.0.0.1:${server.address().port}/sub/`;
  const b = await browser();
  const only = process.argv.slice(2);
  for (const [name, take] of Object.entries(shots)) {
    if (only.length && !only.includes(name)) continue;
    const page = await take(b, base);
    await page.screenshot({path: path.join(doc, name)});
    await page.close();
    console.log(`doc/${name}`);
  }
  await close(b, server);
})();
