// The checker in the page: an exercise's tests run on a program by the
// same C++ code as tamrel-check (src/check, built with src/web/check.cpp
// as checker.wasm), in a worker of its own (check_worker.js) that is
// ended after, so that a check never touches the run on the screen. The results are the
// objects tamrel-check --json writes, without "file".
import "./protocol.js";

const enc = new TextEncoder();

// An exercise as the checker reads it: its JSON text (a string as given,
// an object as JSON.stringify writes it).
export function exerciseText(ex) {
  if (typeof ex === "string") return ex;
  if (ex && typeof ex === "object") return JSON.stringify(ex);
  throw new TypeError("an exercise is its JSON text or an object");
}

// A promise of the results of every test of ex on the program: {source}
// (its text, assembled by the checker) or {com} (an image's bytes). A
// bad exercise rejects with the checker's message, which names the field.
// One check runs at a time (a host's or the page's), the others wait.
let before = Promise.resolve();
export function check(ex, program) {
  const text = exerciseText(ex);
  const source = typeof program.source === "string";
  const bytes = source ? enc.encode(program.source) : new Uint8Array(program.com);
  const done = before.then(() => checkIn(text, bytes, source));
  before = done.catch(() => {});
  return done;
}

// A promise of one counted run of an image (com) with input (bytes) and
// limits {instructions, output}: the result's fields as a check gives
// them ({end, at, instructions, bytes, …}) and output, the bytes written
// up to the output limit. It waits for the checks before it, as they do.
export function counted(com, input, limit) {
  const done = before.then(() => inWorker((w) => w.postMessage({type: "count", program: new Uint8Array(com), input,
                                                                 instructions: limit.instructions, output: limit.output})));
  before = done.catch(() => {});
  return done.then((m) => ({...m.result, output: m.bytes}));
}

// After a first check, the next one's worker is started ahead, so that
// it need not wait for the wasm to load.
let spare = null;
function spawn() {
  const w = new Worker("check_worker.js");
  w.loaded = new Promise((resolve, reject) => {
    w.onerror = (e) => reject(new Error(`the checker failed: ${e.message || "its worker did not load"}`));
    w.onmessage = (e) => e.data.type === "ready" && resolve();
  });
  w.loaded.catch(() => {});
  return w;
}

async function checkIn(text, bytes, source) {
  const m = await inWorker((w) => w.postMessage({type: "check", exercise: enc.encode(text), program: bytes, source}));
  if (m.error !== undefined) throw new Error(`the exercise: ${m.error}`);
  return m.results;
}

// Gives a fresh checker worker its message (send(worker)): a promise of
// its answer.
async function inWorker(send) {
  const w = spare || spawn();
  spare = null;
  try {
    await w.loaded;
    return await new Promise((resolve, reject) => {
      w.onerror = (e) => reject(new Error(`the checker failed: ${e.message || "its worker stopped"}`));
      w.onmessage = (e) => (e.data.type === "checked" || e.data.type === "counted") && resolve(e.data);
      send(w);
    });
  } finally {
    w.terminate();
    spare = spawn();
  }
}
