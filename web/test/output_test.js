// The worker's output path (web/worker.js) and the page's keeping of it
// (web/runner.js), without a browser: writes of several sizes, some
// starting exactly at the 64 MiB the page keeps, with the clock moving at
// random. The bytes kept must be the stream's first 64 MiB to the last
// byte, the count of bytes written exact, and the last bytes sent for
// drawing the stream's last. (The sizes are written from 1 MiB before the
// mark on; before it, writes of 1 MiB.) First, the message types the
// page's scripts and the workers' (the run's, the checker's and the
// assembler's) post and take must be those protocol.js lists.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const vm = require("vm");
const {pageModule} = require("./lib.js");

const web = path.resolve(__dirname, "..");
const keep = 64 << 20;
const byteAt = (i) => (i * 7 + (i >> 13)) & 0xff;  // the stream's byte at i

// worker.js in a context of its own, with the wasm side faked: of the
// scripts it loads, only protocol.js.
function worker(heap, clock, posts) {
  const ctx = {
    HEAPU8: heap, performance: {now: () => clock.t}, postMessage: (m) => posts.push(m), addEventListener: () => {},
    console,
  };
  ctx.self = ctx;
  ctx.importScripts = (...files) => {
    if (files.includes("protocol.js")) vm.runInContext(fs.readFileSync(path.join(web, "protocol.js"), "utf8"), ctx);
  };
  vm.createContext(ctx);
  vm.runInContext(fs.readFileSync(path.join(web, "worker.js"), "utf8"), ctx);
  return ctx;
}

// The message types protocol.js lists one way (from.name -> to.name), the
// types the scripts of from post, and those the scripts of to take.
function messages(from, to) {
  const read = (files) => files.map((f) => fs.readFileSync(path.join(web, f), "utf8")).join("\n");
  const names = (text, re) => [...new Set([...text.matchAll(re)].map((m) => m[1]))].sort();
  const list = fs.readFileSync(path.join(web, "protocol.js"), "utf8");
  const part = list.slice(list.indexOf(`//   ${from.name} -> ${to.name}`)).split("\n//\n")[0];
  return {
    listed: names(part, /\{type: "([a-z-]+)"/g),
    posted: names(read(from.files), /postMessage\(\{type: "([a-z-]+)"/g),
    // a type compared with, a case of a switch, or a method of handlers
    taken: names(read(to.files).replace(/const handlers = \{[^]*?\n\};/, (h) => h.replace(/^ {2}([a-z]+)\(m\) \{/gm, 'case "$1"')),
                 /(?:type [!=]== |case )"([a-z-]+)"/g),
  };
}

async function main() {
  // The page's side: runner.js's Runner, without its workers.
  const {Runner, keepMax} = await pageModule("runner.js", ["util.js", "protocol.js"]);
  assert.equal(keepMax, keep);

  let failed = 0;
  const page = {name: "page", files: ["runner.js", "debug.js", "check.js", "source.js"]};
  const work = {name: "worker", files: ["worker.js", "debug_worker.js", "check_worker.js", "asm_worker.js"]};
  for (const [from, to] of [[page, work], [work, page]]) {
    const name = `the messages ${from.name} -> ${to.name} are those protocol.js lists`;
    try {
      const m = messages(from, to);
      assert.ok(m.listed.length >= 3, `${name}: the list`);
      assert.deepEqual(m.posted, m.listed, `${name}: posted`);
      assert.deepEqual(m.taken, m.listed, `${name}: taken`);
      console.log(`ok   ${name}`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${e.message}`);
    }
  }

  const sizes = [[1], [7], [13, 4096], [4096], [65536], [1 << 20], [3000001, 1, 65536], [65535, 65537]];
  for (const plan of sizes) {
    const name = `writes of ${plan.join(", ")} bytes`;
    try {
      const heap = new Uint8Array(4 << 20);
      const clock = {t: 0};
      const posts = [];
      const w = worker(heap, clock, posts);
      const r = Object.create(Runner.prototype);
      r.clear();
      let at = 0;  // bytes written so far
      let drawn = [];
      const total = keep + (2 << 20) + 12345;
      const near = keep - (1 << 20);  // from here on the plan's sizes; before, writes of 1 MiB
      let seed = 1;
      const random = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32);
      for (let i = 0; at < total; ++i) {
        const n = at < near ? Math.min(1 << 20, near - at) : Math.min(plan[i % plan.length], total - at);
        for (let k = 0; k < n; ++k) heap[16 + k] = byteAt(at + k);
        w.tamrel_write(16, n, 0);
        at += n;
        clock.t += random() < 0.01 ? 25 : random() * 0.01;
        for (const m of posts.splice(0)) {
          r.out(m.bytes, m.own, m.skipped);
          drawn = m.bytes;
        }
      }
      w.tamrel_key_now();  // a key read flushes what waits
      for (const m of posts.splice(0)) {
        r.out(m.bytes, m.own, m.skipped);
        drawn = m.bytes;
      }
      assert.equal(r.count, total, `${name}: the count`);
      const out = r.output();
      assert.equal(out.length, keep, `${name}: the bytes kept`);
      for (let i = 0; i < keep; ++i) if (out[i] !== byteAt(i)) assert.fail(`${name}: kept byte ${i} differs`);
      for (let i = 0; i < drawn.length; ++i)
        if (drawn[i] !== byteAt(total - drawn.length + i)) assert.fail(`${name}: the last bytes sent are not the last written`);
      console.log(`ok   ${name}`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${e.message}`);
    }
  }
  process.exit(failed ? 1 : 0);
}
main();
